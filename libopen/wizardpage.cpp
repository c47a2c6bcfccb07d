#include "wizardpage.h"

#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QBoxLayout>
#include <QPainter>

CWizardPage::CWizardPage(QWidget* parent, const QString& title, int bandHeight, bool etchedLine)
    : QDialog(parent)
{
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = bandHeight;
    m_background.title = title;
    m_background.etchedFromBottom = etchedLine ? 42 : 0;
}

void CWizardPage::MakeButtons(QBoxLayout* layout, bool withBack, const QString& nextText)
{
    if (withBack) {
        m_back = MakeSkinnedButton(this, QStringLiteral("戻る(&B)"), 0);
        connect(m_back, &QAbstractButton::clicked, this, [this] { done(IDBACK); });
    }
    m_next = MakeSkinnedButton(this, nextText, 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    layout->addSpacing(12);
    if (m_back)
        AddButtonRow(layout, {m_back, m_next, m_cancel});
    else
        AddButtonRow(layout, {m_next, m_cancel});
}

int CWizardPage::DoModal()
{
    if (!m_initialised) {
        m_initialised = true;
        if (!OnInitDialog())
            return IDBACK;
    }
    return exec();
}

void CWizardPage::RunNext(CWizardPage* next)
{
    const int result = next->DoModal();
    if (result == IDOK || result == IDCANCEL)
        done(result);
}

void CWizardPage::accept()
{
    // Enter does not end a page.
}

void CWizardPage::reject()
{
    // Nor does Esc: a page ends through its buttons only.
}

void CWizardPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}

void CWizardPage::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

QZToolButton* CWizardPage::MakeMasterButton(QWidget* parent, const QString& text)
{
    auto* button = new QZToolButton(parent);
    button->setText(text);
    SetupToolButton(button, 0xA7BBE2, g_crSkin4, 1, 0, 0xE0F3FF, 0xA1B5E0);
    button->setMinimumSize(56, 24);
    return button;
}
