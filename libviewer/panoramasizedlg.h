#pragma once
// The panorama maker's last page: the joined picture with a crop rectangle, the zoom of the view and the
// pixel size of the saved photo; "完了" writes it.

#include "imaging/imaging.h"
#include "panoramapage.h"

#include <functional>

class CImageWnd;
class QCheckBox;
class QLabel;
class QLineEdit;
class QZPushButton;
class QZToolButton;

class CPanoramaSizeDlg : public CPanoramaPage
{
    Q_OBJECT
public:
    explicit CPanoramaSizeDlg(QWidget* parent = nullptr);
    ~CPanoramaSizeDlg() override;

    bool OnInitDialog() override;
    void OnZoomIn();
    void OnZoomOut();
    void OnFit();
    void OnCrop();
    void OnCropCancel();
    void OnWidthChanged();
    void OnHeightChanged();
    void OnKeepRatio();
    // Saves the picture; true when it was written (the page then ends with 1).
    bool OnFinish();

    // Asks the person for the file to write (a test stands in for the person).
    std::function<QString(QWidget*, const QString& folder)> m_chooseSavePath;

    QString m_strTempPath;
    int m_nJoinedWidth = 0;
    int m_nJoinedHeight = 0;
    KitBitmap m_bitmap;
    int m_nZoom = 0; // -5..5
    int m_bCropMode = 0;
    double m_dRatio = 0; // width x 1000 / height
    int m_nGuard = 0;
    CImageWnd* m_view = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    QCheckBox* m_keepRatio = nullptr;
    QZToolButton* m_btnZoomIn = nullptr;
    QZToolButton* m_btnZoomOut = nullptr;
    QZToolButton* m_btnFit = nullptr;
    QZToolButton* m_btnCrop = nullptr;
    QZToolButton* m_btnCropCancel = nullptr;
    QZPushButton* m_btnBack = nullptr;
    QZPushButton* m_btnFinish = nullptr;
    QZPushButton* m_btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSize();
    void EnablePictureCommands();
    QLabel* m_instruction = nullptr;
    bool m_bShown = false;
};
