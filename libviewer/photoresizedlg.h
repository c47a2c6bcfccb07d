#pragma once
// The resize dialog: works through a list of photos; each can be cropped and given a new width and
// height (optionally locked to its aspect), then saved over its file or under another name, skipped, or
// converted together with all remaining photos to fit one size. The opener reads both result lists.

#include "imaging/imaging.h"
#include "photolistdlg.h"

#include <QStringList>
#include <functional>
#include <vector>

class CImageWnd;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QToolButton;
class QZNumEdit;

class CPhotoResizeDlg : public CPhotoListDlg
{
    Q_OBJECT
public:
    explicit CPhotoResizeDlg(QWidget* parent = nullptr);
    ~CPhotoResizeDlg() override;

    // Filled by the opener besides the photos: the project folder inside which a save-as is refused.
    QString m_projectFolder;
    // Results: paths and the index in m_paths of each photo.
    QStringList m_overwritten;
    std::vector<int> m_overwrittenIndex;
    QStringList m_newFiles;
    std::vector<int> m_newFileIndex;

    // Asks the person for the save-as file of the photo and its format code; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& photo, int* format)> m_chooseSavePath;

    void SetTypedSize(int width, int height); // as typed into the edits (a negative side is left alone)
    void SetAspectLock(bool on);
    void OnWidthChanged();
    void OnHeightChanged();
    void OnLockToggled();
    void OnCrop();
    void OnResizeNext();
    void OnConvertAll();
    void OnSkip();
    void OnZoom(int delta) override;
    void OnFit() override;

    int TypedWidth() const;
    int TypedHeight() const;
    const KitBitmap& Bitmap() const { return m_bitmap; }
    bool CropMode() const { return m_bCropMode; }
    CImageWnd* View() const { return m_view; }
    QZNumEdit* WidthEdit() const { return m_editWidth; }
    QString StatusText(int pane) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls() override;
    bool LoadPhoto(const QString& path) override;
    void ShowPhoto() override;
    void LeavePhoto() override;
    void WriteEdits(int width, int height);
    void UpdateTitle();
    bool CheckSize(int width, int height);
    void AddResult(const QString& target, bool asNew);

    KitBitmap m_bitmap;
    KitFileInfo m_info;
    double m_aspect = 0;
    int m_guard = 0;
    bool m_bCropped = false;
    bool m_bCropMode = false;

    CImageWnd* m_view = nullptr;
    QZNumEdit* m_editWidth = nullptr;
    QZNumEdit* m_editHeight = nullptr;
    QCheckBox* m_lock = nullptr;
    QToolButton* m_btnCrop = nullptr;
    QAbstractButton* m_btnNext = nullptr;
    QAbstractButton* m_btnSkip = nullptr;
    QAbstractButton* m_btnAll = nullptr;
    QAbstractButton* m_btnCancel = nullptr;
    QLabel* m_status[4] = {};
};
