#pragma once
// What the panorama maker's three pages share: the painted background under the page title, the end
// codes (1 saved, 2 cancelled or closed, 1013 back), Enter and Esc not ending a page, and the hand-over
// between pages. Each page runs modally from the 次へ handler of the one before and hides that one meanwhile.

#include "dialogbackground.h"

#include "modaldialog.h"

class CPanoramaPage : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int kBack = 1013;

    // The page that opened this one; hidden while this one shows.
    QWidget* m_pPrev = nullptr;
    QString m_szOutPath; // the saved panorama, filled by the last page

protected:
    CPanoramaPage(const QString& pageName, QWidget* parent);

    // Runs the next page; when it saved or was cancelled this page ends the same way, when it went
    // back this page shows again where the next one stood.
    void RunNextPage(CPanoramaPage& next);
    // Shows the page before where this one stands and ends this one with kBack.
    void GoBack();
    // Hides the page before without ending its modal loop.
    void HidePreviousPage();

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    DialogBackground m_background;
};
