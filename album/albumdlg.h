#pragma once
// The album editor's main window: one page of the open album on the page canvas, the photo, figure and
// text panes on the left, the page commands, zoom and stacking. Every page change saves the page being
// left; closing asks when the page has unsaved changes.

#include "albumrecords.h"
#include "imaging/imaging.h"

#include "modaldialog.h"
#include <QBasicTimer>
#include <QStringList>

class CAlbumFile;
class CAlbumFigurePane;
class CAlbumPhotoPane;
class CAlbumTextPane;
class CPaintAlbum;
class CPrintCtrl;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QZIconButton;
class QZProgressCtrl;
class QZSliderCtrl;
class QZTabCtrl;
class QZToolButton;
struct _PHOTODATA;

class CAlbumDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int MinWidth = 640;
    static constexpr int MinHeight = 480;

    explicit CAlbumDlg(QWidget* parent = nullptr);
    ~CAlbumDlg() override;

    // Shows the window modally: 1 after a save at closing, 2 otherwise.
    // Sets up the window (the modal run does it first); tests call it to drive a window they show.
    bool OnInitDialog() override;

    // Commands by number; false when the number is none of the window's.
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // The closing question and save; true when the window may close.
    bool OnClose();
    // Saves the page, asks for the range and the printer, and prints the album.
    void OnPrint();
    // Writes the current page as a new layout template (a command without a button on screen).
    void OnWriteLayout();
    // The window's hidden print control.
    CPrintCtrl* PrintCtrl();

    // Page composition.
    int ShowPage(int page, AlbumPageItems* templ, BOOL skipPlaceholders);
    BOOL BuildPage(int page, AlbumPageItems* templ);
    BOOL SavePage(int page, BOOL withPlaceholders);
    int AddPhoto(const QString& path, BOOL intoGiven);
    int AddDrawingFile(const QString& path, BOOL intoGiven, int object);
    int AddReferenceDrawing(const QString& folder, const _PHOTODATA* photo, int drawing, BOOL intoGiven,
                            int object);
    int PlaceInFrame(AlbumPhotoRecord* record, BOOL intoGiven, const QString& caption, BOOL isPhoto,
                     int object);
    int FindFreeFrame(int object, int* frame, BOOL drawing, BOOL freeOnly) const;
    int FindTextFrame(int object, int number, int* item, BOOL freeOnly) const;
    int SetFrameText(const QString& text, const AlbumTextItem& style, const QFont& font);
    BOOL AddFigure(const QString& path);
    void PlacePendingPhotos();
    // Files dropped on the window or the canvas.
    void DropFiles(const QStringList& files);
    // After an add the page takes the focus, so Enter cannot press 追加 again.
    void FocusPage();
    // A text object's text from the text dialog (the double click on the page).
    void SetObjectText(int index, const QString& text);

    CPaintAlbum* Canvas() const { return m_pCanvas; }
    QMenu* PageMenu() const { return m_pPageMenu; }
    CAlbumPhotoPane* PhotoPane() const { return m_pPhotoPane; }
    CAlbumTextPane* TextPane() const { return m_pTextPane; }
    CAlbumFigurePane* FigurePane() const { return m_pFigurePane; }
    int CurrentPage() const { return m_nPage; }
    QString PageLabel() const;
    void SetStatic1005(const QString& text);

    CAlbumFile* m_pAlbum;
    int m_nPage = 1;
    AlbumPageInfo m_pageInfo;
    AlbumPageItems m_pageItems;
    BOOL m_bModified = 0;
    QStringList m_pending;
    int m_nZoomStep = 0;

signals:
    void pageShown(int page);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A right click anywhere in the window that no control takes for itself.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;

private:
    void CreateControls();
    void CreateMenus();
    void UpdatePageControls();
    bool SaveBeforeChange();
    void GoToPage(int page);
    void InsertPage();
    void AppendPage();
    void DeleteCurrentPage();
    // "アルバムの保存に失敗しました。" with the reason the album gave.
    void ReportSaveFailed();
    // Builds a new page and stores it at once, so the album never counts a page it does not hold.
    bool StoreNewPage(int page);
    void ChangeZoom(int id);
    void OnSelectionChanged(int index);
    void OnTextDoubleClick();
    void LoadWindowPlacement();
    void SaveWindowPlacement();
    void SetModified() { m_bModified = 1; }
    // Files are taken on the page and on the window's own background, not on its controls.
    bool TakesDropAt(const QPoint& at) const;
    void TakeDrop(QDropEvent* event);
    // A picture loaded for a frame: null when the file cannot be read.
    bool LoadPicture(const QString& path, AlbumPhotoRecord* record) const;
    // True for a path named inside the open project's folder that a link leads out of it.
    bool LeadsOutOfProject(const QString& path) const;
    void RefuseOutsidePictures(const QStringList& paths);
    KitBitmap MakeFrameBitmap(int width, int height, COLORREF colour) const;
    void AddTemplateFrame(const AlbumFrameItem& item, quint32 tag, COLORREF colour);
    bool RefuseItem(int count);
    void RefreshStatics();

    CPaintAlbum* m_pCanvas = nullptr;
    CPrintCtrl* m_pPrintCtrl = nullptr;
    QZTabCtrl* m_pTabs = nullptr;
    QStackedWidget* m_pPanes = nullptr;
    CAlbumPhotoPane* m_pPhotoPane = nullptr;
    CAlbumFigurePane* m_pFigurePane = nullptr;
    CAlbumTextPane* m_pTextPane = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QZSliderCtrl* m_pSlider = nullptr;
    QLabel* m_pPageLabel = nullptr;
    QLabel* m_pStatic1005 = nullptr;
    QLabel* m_pStatic1006 = nullptr;
    QLabel* m_pStatic1007 = nullptr;
    QZProgressCtrl* m_pProgress = nullptr;
    QZToolButton* m_pPrevButton = nullptr;
    QZToolButton* m_pNextButton = nullptr;
    QMenu* m_pPageMenu = nullptr;
    QBasicTimer m_placeTimer;
    bool m_bInitialised = false;
    bool m_bSliderSync = false;
};
