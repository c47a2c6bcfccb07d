#pragma once
// Scanner import: pictures taken from a scanner or camera through SANE are saved one by one as numbered
// temporary files in the work folder (base name, "%04d", extension) and listed in g_pendingImports; a
// photo import then chooses its destination on the destination page.

#include "wintypes.h"

#include "modaldialog.h"
#include <QMap>
#include <memory>

class CImportDestDlg;
class CProjectStore;
class CSaneScanner;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QSpinBox;
class QZNumEdit;
class QZPushButton;
class QZSliderCtrl;

class CTwainImportDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 306;
    static constexpr int IDC_CANCEL = 1011;
    static constexpr int IDC_NEXT = 1012;
    static constexpr int IDC_NAME = 1018;
    static constexpr int IDC_FORMAT = 1190;
    static constexpr int IDC_QUALITY_SLIDER = 1191;
    static constexpr int IDC_QUALITY_EDIT = 1192;
    static constexpr int IDC_QUALITY_SPIN = 1193;
    static constexpr int kMaxNameChars = 40;

    enum Format
    {
        FormatJpeg = 0,
        FormatPng = 1,
        FormatBmp = 2
    };

    explicit CTwainImportDlg(QWidget* parent = nullptr);
    ~CTwainImportDlg() override;

    // 1 (OK) or 2 (cancel; also when no device is connected).
    // False (after the message) when no device is connected.
    bool OnInitDialog() override;
    void OnNext();

    // Slider position 0..100 -> the imaging quality factor 200..2, and the start position for a factor.
    static int QualityFactor(int position);
    static int SliderPosition(int qualityFactor);
    // The n-th file of an acquisition (n from 1): base path, "%04d", the format's extension.
    static QString PictureFileName(const QString& basePath, int n, int format);

    void SetQuality(int position); // slider, spin and edit together, clamped to 0..100
    int Quality() const;
    void SetFormat(int format);

    QString m_szStartFolder;
    CProjectStore* m_pStore = nullptr; // the open project for the destination page (null: the program's)
    int m_nRefDrawing = 0;
    QString m_szBasePath;
    int m_nCount = 0;
    // Options handed to the device at each acquisition (tests choose the test device's feeder with them).
    QMap<QString, QString> m_deviceOptions;

    QComboBox* m_device = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_format = nullptr;
    QZSliderCtrl* m_slider = nullptr;
    QZNumEdit* m_qualityEdit = nullptr;
    QSpinBox* m_spin = nullptr;

public slots:

protected:
    virtual int RunDestinationPage(CImportDestDlg* page);
    void paintEvent(QPaintEvent* event) override;

private:
    int SavePicture(const QImage& image);
    void DeletePendingFiles();
    void EnableButtons(bool enable);

    std::unique_ptr<CSaneScanner> m_scanner;
    QZPushButton* m_next = nullptr;
    QZPushButton* m_cancel = nullptr;
    bool m_syncing = false;
};
