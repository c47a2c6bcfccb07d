/*
 * Builds the box that describes a grid row and fills its four labels, which the caller keeps in an
 * array and passes back for each row shown.
 */
#include "itemhelpbox.h"

#include <QGridLayout>
#include <QGroupBox>

QGroupBox* MakeItemHelpBox(QWidget* parent, ItemHelpLabels* labels)
{
    auto* help = new QGroupBox(QStringLiteral("項目説明"), parent);
    auto* layout = new QGridLayout(help);
    // The order here is the order of the array: ShowItemHelp writes content, expression, length
    // and example to labels 0 to 3.
    const char16_t* captions[] = {u"記入内容", u"データ表現", u"文字数", u"記入例"};
    for (int i = 0; i < 4; ++i) {
        QLabel* label = new QLabel(help);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        (*labels)[size_t(i)] = label;
        layout->addWidget(new QLabel(QString::fromUtf16(captions[i]), help), i, 0, Qt::AlignTop);
        layout->addWidget(label, i, 1);
    }
    layout->addWidget(new QLabel(QStringLiteral("◎必須記入\n○条件付き必須記入\n△任意記入"), help), 0, 2, 4, 1,
                      Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    return help;
}

void ShowItemHelp(const ItemHelpLabels& labels, const _ITEMROW* item)
{
    labels[0]->setText(item ? item->content : QString());
    labels[1]->setText(item ? item->expressionName : QString());
    labels[2]->setText(item ? QString::number(item->length) : QString());
    labels[3]->setText(item ? item->example : QString());
}
