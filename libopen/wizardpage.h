#pragma once
// What the four pages of the new-project wizard share: the painted background with the page
// title, the end codes (1 created, 2 cancelled, 1013 back), and Enter and Esc not ending a page.

#include "dialogbackground.h"

#include <QDialog>

class CTovikOpenDlg;
class QZPushButton;

class CWizardPage : public QDialog
{
    Q_OBJECT
public:
    CWizardPage(QWidget* parent, const QString& title, int bandHeight, bool etchedLine);

    int DoModal();
    // Runs the next page; its end code 1 or 2 ends this page with the same code.
    void RunNext(CWizardPage* next);

public slots:
    void accept() override;
    void reject() override;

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
};
