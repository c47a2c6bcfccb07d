#pragma once
// The selection pane beside the photo list: it collects photos (each followed by its reference drawings)
// for a job on a chosen set: photo printing (mode 0), index printing (3) or a panorama (4). The user adds,
// removes, clears and reorders them and runs the job. Each item keeps the photo's row and the drawing's
// index as two separate numbers.

#include "printitem.h"
#include "wintypes.h"

#include <QFont>
#include <QKeyCombination>
#include <QList>
#include <QWidget>
#include <functional>

class CProjectStore;
class QLabel;
class QZIconButton;
class QZImageList;
class QZToolButton;

class CSelect : public QWidget
{
    Q_OBJECT
public:
    static constexpr int IDD = 285;
    static constexpr int IDC_RUN = 1014;
    static constexpr int IDC_CLOSE = 1154;
    static constexpr int IDC_ADD = 1142;
    static constexpr int IDC_DELETE = 1043;
    static constexpr int IDC_CLEAR = 1028;
    static constexpr int IDC_UP = 1155;
    static constexpr int IDC_DOWN = 1156;
    static constexpr int IDC_COUNT = 1144;

    enum Mode
    {
        ModePrint = 0,
        ModeSlideShow = 2,
        ModeIndexPrint = 3,
        ModePanorama = 4
    };

    // What an item carries besides its path.
    struct ItemData
    {
        int row = -1;     // the photo's record, -1 when none
        int drawing = -1; // -1 for the photo itself, else the index of its reference drawing
    };

    explicit CSelect(QWidget* parent = nullptr);
    ~CSelect() override;

    void OnInitialUpdate();
    // Opens the pane for a job: a second request in the same mode while it holds items runs the job;
    // otherwise the pane is emptied, set to the mode and counter, shown, and the selected photos are added.
    void Open(int mode, BOOL counter);
    void SetCountMode(BOOL on, int minimum, int maximum, BOOL redraw);
    void UpdatePhotoCount();

    void OnAddPhotos();
    void OnDeletePhoto();
    void OnClear();
    void OnMoveUp();
    void OnMoveDown();
    void OnRun();
    void OnCloseButton();
    void MakePanorama();

    // The items in list order, as the print dialogs take them.
    QList<_PRINTITEM> PrintItems() const;
    // The pane's own keys while it is shown (run, close, up, down); true when the key was one of them.
    bool TranslateKey(QKeyCombination key);
    static int KeyCommand(QKeyCombination key);
    void OnCommand(int id);
    QString Title() const;
    // Where the title is drawn, in the font it is drawn with; it keeps clear of the close button.
    QRect TitleRect() const;
    QFont TitleFont() const;

    int m_bCountMode = 0;
    int m_bShown = 0;
    int m_bRefPaneWasVisible = 0;
    int m_nMode = ModePrint;
    QZImageList* m_wndList = nullptr;
    QLabel* m_count = nullptr;

    // Outside parts the frame connects.
    QZImageList* m_pSource = nullptr; // the main photo list
    CProjectStore* m_pStore;
    QWidget* m_pRefPane = nullptr;         // hidden while this pane shows
    std::function<void()> m_onClosed;      // the frame lays itself out again
    std::function<void()> m_importPending; // imports g_pendingImports into the current folder
    QString m_drawingFolder;               // where the drawings are; empty: beside their photo
    bool m_bShowShotDate = true;           // the photo print offers the shooting date

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void LayoutButtons();

    QZToolButton* m_run = nullptr;
    QZIconButton* m_close = nullptr;
    QZIconButton* m_buttons[5] = {};
};
