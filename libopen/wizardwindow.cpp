#include "wizardwindow.h"

#include "wintypes.h"
#include "wizardpage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStackedLayout>

namespace {
// Room for the largest page, so that the window does not change size between pages.
constexpr QSize kWindowSize(560, 520);
} // namespace

CWizardWindow::CWizardWindow(QWidget* parent) : QDialog(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    resize(kWindowSize);
}

void CWizardWindow::ShowPage(CWizardPage* page)
{
    if (m_stack->indexOf(page) < 0) {
        const QSize wanted = page->size();
        m_stack->addWidget(page);
        resize(size().expandedTo(wanted));
    }
    m_stack->setCurrentWidget(page);
    setWindowTitle(page->windowTitle());
}

CWizardPage* CWizardWindow::CurrentPage() const
{
    return qobject_cast<CWizardPage*>(m_stack->currentWidget());
}

CWizardWindow* CWizardWindow::Active()
{
    return qobject_cast<CWizardWindow*>(QApplication::activeModalWidget());
}

void CWizardWindow::accept()
{
    // Enter does not end a page.
}

void CWizardWindow::reject()
{
    // Nor does Esc: a page ends through its buttons only.
}

void CWizardWindow::closeEvent(QCloseEvent* event)
{
    // The close box is the page's キャンセル; the pages close the window as they end.
    event->ignore();
    if (CWizardPage* page = CurrentPage())
        page->done(IDCANCEL);
}
