/*
 * Runs a wizard page modally inside a window that several pages share. DoModal prepares the page
 * once, puts it in the window and waits in a nested event loop until done stores the end code and
 * leaves that loop. RunNext lends the window to the following page and waits the same way, so the
 * earlier page's loop is still running underneath. The page that made the window owns it and must
 * outlive the pages run from it.
 */
#include "wizardpage.h"

#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"
#include "wizardwindow.h"

#include <QBoxLayout>
#include <QEventLoop>
#include <QPainter>

CWizardPage::CWizardPage(QWidget* parent, const QString& title, int bandHeight, ButtonLine line)
    : QWidget(parent, Qt::Dialog)
{
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = bandHeight;
    m_background.title = title;
    m_background.etchedFromBottom = line == ButtonLine::Etched ? 42 : 0;
}

void CWizardPage::MakeButtons(QBoxLayout* layout, bool withBack, const QString& nextText)
{
    if (withBack) {
        m_back = MakeSkinnedButton(this, QStringLiteral("戻る(&B)"), 0);
        connect(m_back, &QAbstractButton::clicked, this, [this] { done(IDBACK); });
    }
    // No handler is connected to the next button here, unlike the other two, which end the page by
    // themselves.
    m_next = MakeSkinnedButton(this, nextText, 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    layout->addSpacing(12);
    if (m_back)
        AddButtonRow(layout, {m_back, m_next, m_cancel});
    else
        AddButtonRow(layout, {m_next, m_cancel});
}

CWizardPage::~CWizardPage()
{
    if (m_ownWindow)
        setParent(nullptr); // the window goes first and must not take this page with it
}

int CWizardPage::DoModal()
{
    if (!m_initialised) {
        m_initialised = true;
        // A failed preparation counts as Back, so a page that called RunNext stays open.
        if (!OnInitDialog())
            return IDBACK;
    }
    if (!m_window) {
        m_ownWindow = std::make_unique<CWizardWindow>(parentWidget() ? parentWidget()->window() : nullptr);
        m_window = m_ownWindow.get();
    }
    // Read before ShowPage changes it: this page is put back when the nested one ends, and null
    // means there is none, so the window is hidden.
    CWizardPage* previous = m_window->CurrentPage();
    m_window->ShowPage(this);
    if (!m_window->isVisible()) {
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->show();
    }
    QEventLoop loop;
    m_loop = &loop;
    m_result = 0;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    if (previous)
        m_window->ShowPage(previous);
    else
        m_window->hide();
    return m_result;
}

void CWizardPage::RunNext(CWizardPage* next)
{
    next->m_window = m_window;
    const int result = next->DoModal();
    // On IDBACK nothing is done: this page's own loop goes on, and DoModal has already shown the
    // page again.
    if (result == IDOK || result == IDCANCEL)
        done(result);
}

void CWizardPage::done(int code)
{
    m_result = code;
    if (m_loop)
        m_loop->exit(code);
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
    QWidget::showEvent(event);
}

QZToolButton* CWizardPage::MakeMasterButton(QWidget* parent, const QString& text)
{
    return MakeMasterToolButton(parent, text);
}
