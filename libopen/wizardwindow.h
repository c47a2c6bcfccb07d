#pragma once
// The one window of the new-project wizard: it shows one page at a time, keeps its place on the
// screen while the pages change, and ends only through the pages' buttons (the close box cancels).

#include <QDialog>

class CWizardPage;
class QStackedLayout;

class CWizardWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CWizardWindow(QWidget* parent);

    // Puts the page in the window (once) and shows it with its title.
    void ShowPage(CWizardPage* page);
    CWizardPage* CurrentPage() const;

    // The wizard window that is running, or null.
    static CWizardWindow* Active();

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QStackedLayout* m_stack = nullptr;
};
