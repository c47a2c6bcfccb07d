#pragma once
// What the four pages of the new-project wizard share: the painted background with the page
// title, the end codes (1 created, 2 cancelled, 1013 back), and Enter and Esc not ending a page.
// The pages run nested, each from the 次へ handler of the one before, inside one wizard window.

#include "dialogbackground.h"

#include <QWidget>
#include <memory>

class CTovikOpenDlg;
class CWizardWindow;
class QEventLoop;
class QZPushButton;

class CWizardPage : public QWidget
{
    Q_OBJECT
public:
    // Whether an etched line runs above the button row.
    enum class ButtonLine
    {
        None,
        Etched
    };
    CWizardPage(QWidget* parent, const QString& title, int bandHeight, ButtonLine line);
    ~CWizardPage() override;

    // Shows the page in the wizard window (made by the first page) and returns its end code.
    int DoModal();
    // Runs the next page in the same window; its end code 1 or 2 ends this page with the same code.
    void RunNext(CWizardPage* next);
    // Ends the page with the code.
    void done(int code);

    CWizardWindow* Window() const { return m_window; }

public:
    // The page's buttons in a right-aligned row at the bottom of the layout.
    QZPushButton* m_back = nullptr;
    QZPushButton* m_next = nullptr;
    QZPushButton* m_cancel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    virtual bool OnInitDialog() { return true; }

protected:
    void MakeButtons(class QBoxLayout* layout, bool withBack, const QString& nextText);
    // The small tool buttons beside the master lists of pages 3 and 4.
    static class QZToolButton* MakeMasterButton(QWidget* parent, const QString& text);

private:
    DialogBackground m_background;
    bool m_initialised = false;
    CWizardWindow* m_window = nullptr;
    std::unique_ptr<CWizardWindow> m_ownWindow; // the first page's
    QEventLoop* m_loop = nullptr;
    int m_result = 0;
};
