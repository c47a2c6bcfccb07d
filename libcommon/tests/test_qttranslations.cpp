// Qt's own texts in Japanese: a standard button and the file dialog.

#include "qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

TEST(QtTranslations, StandardButtonsAndFileDialogSpeakJapanese)
{
    // Widgets take their texts when built, so the translator has to be in place before the buttons
    // and the dialog.
    QTranslator* translator = InstallQtTranslations();
    ASSERT_NE(translator, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    // Deleting a translator also removes it from the application, so later tests see Qt's
    // untranslated texts.
    std::unique_ptr<QTranslator> removeAtEnd(translator);

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));

    QFileDialog dialog;
    // A native dialog would have no Qt labels to search.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << labels.join('|').toStdString();
}
