#pragma once
// The colour-correction dialog: works through a list of photos one at a time, shows the original and
// the corrected preview, records correction steps, and saves each photo over its file or as a new file
// in the work folder. The opener reads the two result lists whatever the dialog returned; the dialog
// never touches the project.

#include "photocorrection.h"
#include "photolistdlg.h"

#include <QStringList>
#include <vector>

class CImageWnd;
class QGroupBox;
class QLabel;
class QProgressBar;
class QAbstractButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QZIconListBox;
class QZTabCtrl;

class CPhotoCorrectDlg : public CPhotoListDlg
{
    Q_OBJECT
public:
    enum Tab
    {
        TabOriginal = 0,
        TabCorrected = 1,
        TabSideBySide = 2
    };

    explicit CPhotoCorrectDlg(QWidget* parent = nullptr);
    ~CPhotoCorrectDlg() override;

    // Results: paths and the index in m_paths of each photo.
    QStringList m_overwritten;
    std::vector<int> m_overwrittenIndex;
    QStringList m_newFiles;
    std::vector<int> m_newFileIndex;

    // Commands (the buttons and keys call these).
    void OnKindChanged(int row);
    void OnSliderChanged();
    void OnApply();
    void OnRotate(bool right);
    void OnUndo();
    void OnReset();
    void OnReapply();
    void OnSave();
    void OnSkip();
    void OnZoom(int delta) override;
    void OnFit() override;
    void SelectTab(int tab);
    void SetSliders(int p1, int p2);

    const CPhotoCorrection& Work() const { return m_work; }
    int SelectedKind() const { return m_nKind; }
    int ZoomStep() const { return m_nZoom; }
    CImageWnd* CorrectedView() const { return m_viewCorrected; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls() override;
    bool LoadPhoto(const QString& path) override;
    void ShowPhoto() override;
    void ShowFirstPhoto() override;
    void LeavePhoto() override;
    void RefreshCorrected();
    void UpdateInfo();
    void UpdateEnables();
    void LayoutViews();
    void ApplyZoom(int percent);
    int Slider1() const;
    int Slider2() const;

    // Each photo's corrected copy takes the memory of the one before.
    KitKeepPictureBuffers m_keepBuffers;
    CPhotoCorrection m_work;
    std::vector<CorrectionStep> m_previousSteps;
    KitBitmap m_shownOriginal;
    KitBitmap m_shownCurrent;
    int m_nKind = -1;
    bool m_bCrop = false;
    bool m_bFitted = false;
    bool m_bSyncing = false;

    QZIconListBox* m_kinds = nullptr;
    QList<QPixmap> m_kindIcons;
    QGroupBox* m_group = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QSlider* m_slider1 = nullptr;
    QSlider* m_slider2 = nullptr;
    QSpinBox* m_spin1 = nullptr;
    QSpinBox* m_spin2 = nullptr;
    QLabel* m_explanation = nullptr;
    QToolButton* m_btnApply = nullptr;
    QToolButton* m_btnRotateLeft = nullptr;
    QToolButton* m_btnRotateRight = nullptr;
    QToolButton* m_btnReapply = nullptr;
    QToolButton* m_btnUndo = nullptr;
    QToolButton* m_btnReset = nullptr;
    QZTabCtrl* m_tabs = nullptr;
    QWidget* m_viewArea = nullptr;
    CImageWnd* m_viewOriginal = nullptr;
    CImageWnd* m_viewCorrected = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_counter = nullptr;
    QProgressBar* m_progress = nullptr;
    QAbstractButton* m_btnSave = nullptr;
    QAbstractButton* m_btnSkip = nullptr;
    QAbstractButton* m_btnCancel = nullptr;
};
