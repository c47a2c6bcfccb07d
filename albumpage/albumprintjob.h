#pragma once
// Printing an album through the print control: an optional cover page with the project information of
// the album header in Japanese era dates, then a range of pages. Each page is loaded on a hidden page
// canvas and its objects are drawn straight onto the printer page, scaled to fit the area inside the
// margins: text as text, photos at their stored resolution. The album editor and the album viewer both
// print with it.

#include <QString>
#include <functional>

class CAlbumFile;
class CAlbumPrintDlg;
class CPrintCtrl;
class QWidget;
class QZProgressCtrl;
struct AlbumHeader;

class CAlbumPrintJob
{
public:
    // What is printed: the cover only, the pages only, or the cover and then the pages.
    static constexpr int kCoverOnly = 0;
    static constexpr int kPagesOnly = 1;
    static constexpr int kCoverAndPages = 2;
    // The printed part of a page, in page units.
    static constexpr int kPrintWidth = 570;
    static constexpr int kPrintHeight = 822;

    CAlbumPrintJob(CAlbumFile* album, CPrintCtrl* ctrl, QWidget* messageOwner = nullptr);

    int m_nType = kCoverAndPages;
    int m_nFirst = 1;
    int m_nLast = 0;
    bool m_bAlbumNameFooter = false;
    bool m_bPageNumberFooter = false;
    // The binding edge's mark: the editor marks the cover only, the viewer the album pages only.
    bool m_bBindingMarkOnCover = true;
    bool m_bBindingMarkOnPages = false;
    // Told the page about to be printed.
    std::function<void(int page)> m_progress;

    // The range dialog's choices: what is printed, the pages and the footers.
    void TakeChoices(const CAlbumPrintDlg& range);
    // Sets the album margins on the control and runs its printer dialog; false when that is cancelled.
    bool ChoosePrinter();
    // Prints on the printer chosen, the document named after the album, with the bar following the pages
    // (ShowProgressOn) and hidden after. True when the document was written.
    bool RunShowingProgress(QZProgressCtrl* bar);

    // Shows the bar over the pages to print (from one before the first when the cover comes first) and
    // moves it with each page; nothing for the cover alone. The caller hides it after Run.
    void ShowProgressOn(QZProgressCtrl* bar);

    // Sets the album margins on the control: left 13, top 6, right 5, bottom 13, header 5, footer 13 mm.
    static void SetMargins(CPrintCtrl* ctrl);
    // "%s|- %d -", "|- %d -", "%s" or empty by the two footer options.
    static QString FooterText(const QString& albumName, int page, bool albumName_, bool pageNumber);
    // Draws the cover on the control's current page.
    static void PrintCoverPage(CPrintCtrl* ctrl, const AlbumHeader& header, bool bindingMark = true);
    // The short grey mark at the left edge, half-way down the sheet.
    static void DrawBindingMark(CPrintCtrl* ctrl);

    // Starts the document on the control (its printer chosen already), prints, and ends it. A page that
    // cannot be loaded is reported with its number and the reason of the failed read, and the document is
    // abandoned: nothing is printed.
    // True when the document was written.
    bool Run();

private:
    // why: the reason of a page that could not be read.
    bool PrintPage(int page, bool newSheet, QString* why);

    CAlbumFile* m_pAlbum;
    CPrintCtrl* m_pCtrl;
    QWidget* m_pOwner;
};
