#pragma once
// The photo information dialog: the photo's own items in one grid, its reference drawings with their
// items on a second tab, paging through the opener's photos with every page change written to the
// project database at once. The rules of rows, fields and checks are CPhotoInfoRules'.

#include "imaging/imaging.h"
#include "imemode.h"
#include "itemmaster.h"
#include "photoinforules.h"

#include "modaldialog.h"
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CImageWnd;
class CProjectStore;
class CThumbnailClient;
class CRefImageList;
class QLabel;
class QMenu;
class QStackedLayout;
class QZGridCtrl;
class QZImageList;
class QZMenuButton;
class QZPushButton;
class QZTabCtrl;

class CPhotoInfoDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 191;
    static constexpr int IDC_TAB = 1008;
    static constexpr int IDC_NEXT = 1012;
    static constexpr int IDC_BACK = 1013;
    static constexpr int IDC_OK = 1015;
    static constexpr int IDC_PHOTO_GRID = 1241;
    static constexpr int IDC_REF_GRID = 1242;
    static constexpr int IDC_IMPORT = 1253;
    static constexpr int IDC_REF_LIST = 20001;
    // The drawing import commands of the import button.
    static constexpr int ID_REF_IMPORT_CAMERA = 32867;
    static constexpr int ID_REF_IMPORT_FOLDER = 32868;
    static constexpr int ID_REF_IMPORT_SCANNER = 32869;
    static constexpr int kBackResult = 1013;
    static constexpr int kPhotoTab = 0;
    static constexpr int kDrawingTab = 1;

    explicit CPhotoInfoDlg(QWidget* parent = nullptr);
    ~CPhotoInfoDlg() override;

    // The photos to page through: the list's selected items when two or more are selected, else all, in
    // display order; the start photo is the item whose index is key, or the first one.
    void SetPhotoList(CProjectStore* store, QZImageList* list, int key);
    // 1 (OK) when anything was written to the database during the run, else 2.
    bool OnInitDialog() override;

    void ShowPhoto(int index, bool infoOnly);
    // Writes what was typed on the current page; false when an open editor's text is refused.
    bool StorePending();
    void OnBack();
    void OnNext();
    void OnOK();
    void SelectTab(int tab);
    void ShowDrawing(int index, bool infoOnly);
    // The list's current drawing changed: the typed items are stored and that drawing is shown.
    void OnDrawingSelected(int index);
    void OnImportDrawings(int command);
    // The pending files attached as drawings of the current photo, then the drawings shown again.
    void AttachPendingDrawings();

    int CurrentIndex() const { return m_nCurrent; }
    int PageCount() const { return int(m_items.size()); }
    int CurrentRow() const;
    int Result() const { return m_bSaved ? 1 : 2; }

    // What attaches g_pendingImports to a photo row (the main window's import, which also refreshes its
    // pane); unset, the store adds them beside the photo.
    std::function<int(int photoRow)> m_attachDrawings;
    // Runs an import dialog for a drawing command (32867..32869); unset, the import dialogs run. Returns
    // the dialog's result (1 when g_pendingImports holds the chosen files).
    std::function<int(int command)> m_runImport;

    // Shows without editing or storing anything: fixed rows instead of the item master, no drawing import,
    // Escape closes. Set before OnInitDialog.
    void SetReadOnly(bool hideShotDate);
    bool m_bReadOnly = false;
    bool m_bHideShotDate = false;
    // The drawings' folder and their thumbnail cache; empty: the photo's own folder and its cache.
    QString m_drawingFolder;
    QString m_drawingCachePath;

    CProjectStore* m_pStore = nullptr;
    QZImageList* m_pList = nullptr;
    QList<CPhotoInfoRules::ListItem> m_items;
    int m_nCurrent = 0;
    int m_nCurRef = -1;
    bool m_bPhotoChanged = false;
    bool m_bRefChanged = false;
    bool m_bSaved = false;
    bool m_bFilling = false;
    QList<_ITEMROW> m_photoRows;
    QList<_ITEMROW> m_refRows;
    QList<CPhotoInfoRules::Field> m_layout;
    QString m_caption = QStringLiteral("写真情報入力");

    QZTabCtrl* m_tabs = nullptr;
    QZGridCtrl* m_photoGrid = nullptr;
    QZGridCtrl* m_refGrid = nullptr;
    CImageWnd* m_preview = nullptr;
    std::shared_ptr<CThumbnailClient> m_previewLoader; // decodes the preview on the thumbnail pool
    CRefImageList* m_refList = nullptr;
    QZMenuButton* m_import = nullptr;
    QMenu* m_importMenu = nullptr;
    QZPushButton* m_back = nullptr;
    QZPushButton* m_next = nullptr;
    QZPushButton* m_ok = nullptr;
    QLabel* m_pageCounter = nullptr;        // 1062
    QLabel* m_pixelSize = nullptr;          // 1038
    QLabel* m_fileSize = nullptr;           // 1095
    QLabel* m_updated = nullptr;            // 1023
    std::array<QLabel*, 4> m_description{}; // 1244..1247: 記入内容, ﾃﾞｰﾀ表現名, LENGTH, 記入例
    QWidget* m_helpBox = nullptr;           // the 項目説明 box around them; not in the read-only form

signals:
    // The preview of the page shown now was decoded (loaded) or could not be read; a picture decoded for
    // a page the user has turned away from is dropped without a signal.
    void previewShown(int page, bool loaded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    int RunModalLoop() override;

private slots:
    void OnPreviewDecoded();

private:
    void ShowTabControls(int tab);
    void WireGrid(QZGridCtrl* grid, int tab);
    void FillItemGrid(QZGridCtrl* grid, const QList<_ITEMROW>& rows);
    void ShowDescription(const QList<_ITEMROW>& rows, int row);
    // What the row's rule says of a typed text; nothing when it is left unchecked (no rows, filling, or
    // the text unchanged). An accepted text marks its tab changed.
    std::optional<CPhotoInfoRules::Check> CheckTyped(QZGridCtrl* grid, int tab, int row, const QString& text);
    // The picture's size, empty when it cannot be read.
    // Shows a file's picture and file sizes; a photo's (recordRow >= 0) also go into its record.
    QSize ShowFileInfo(const QString& path, int recordRow);
    // Starts decoding the page's preview on the thumbnail pool; the picture shows when it arrives.
    // picture: the size when known (else read from the file).
    // keepShown: the picture on screen stays until the new one arrives (the same page at a new size).
    void LoadPreview(const QString& path, QSize picture, bool keepShown = false);
    // The preview's size changed: the page's picture is decoded again when it would show at another size.
    void OnPreviewResized();
    void LoadDrawingList();
    QString PhotoFolder() const;
    QString DrawingFolder() const;
    const _PHOTODATA* CurrentRecord() const;
    const QList<_ITEMROW>& RowsOf(int tab) const { return tab == kPhotoTab ? m_photoRows : m_refRows; }

    CImeMode m_ime;
    QStackedLayout* m_leftStack = nullptr;
    QStackedLayout* m_gridStack = nullptr;
    KitBitmap m_previewBitmap;
    quint64 m_previewTicket = 0;
    int m_previewPage = -1;
    QString m_previewPath;
    QSize m_previewPicture; // the page's picture size, empty when its header gave none
    QSize m_previewBox;     // the preview size the page's picture was decoded for
};
