#pragma once
// The processing dialog: clip-art pictures, dropped pictures and text boxes put on one photo on the
// overlay canvas, then rendered at the photo's full size and saved over the photo or under another name.

#include "imaging/imaging.h"
#include "photoeditdlg.h"

#include <functional>

class CClipartTreeDlg;
class CPaintOwner;
class CTextPanelDlg;
class QAbstractButton;
class QLabel;
class QStackedWidget;
class QToolButton;
class QZTabCtrl;

class CPhotoProcessDlg : public CPhotoEditDlg
{
    Q_OBJECT
public:
    enum Tab
    {
        TabClipart = 0,
        TabText = 1
    };

    explicit CPhotoProcessDlg(QWidget* parent = nullptr);
    ~CPhotoProcessDlg() override;

    // Set by the opener: the photo, and the project folder inside which a save-as is refused.
    QString m_strPath;
    QString m_projectFolder;
    // After a successful save.
    QString m_strSavedPath;
    int m_bSavedElsewhere = 0;

    // Asks the person for the save-as file of the photo and its format code; empty when cancelled.
    std::function<QString(QWidget* owner, const QString& photo, int* format)> m_chooseSavePath;

    // Renders and saves; true when the file was written (the dialog then ends with kOk).
    bool OnOK();
    void OnZoom(int delta) override;
    void OnFit() override;
    void OnRemove();
    void OnOrder(bool toFront);
    // A file dropped on the canvas (the first of several); false when it is not a picture that loads.
    bool DropFiles(const QStringList& files);
    void SelectTab(int tab);

    CPaintOwner* Canvas() const { return m_canvas; }
    CClipartTreeDlg* ClipartPanel() const { return m_clipart; }
    CTextPanelDlg* TextPanel() const { return m_text; }
    QString InfoText() const;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateInfo();
    void OnSelChanged(int index);

    KitFileInfo m_info;
    CPaintOwner* m_canvas = nullptr;
    QZTabCtrl* m_tabs = nullptr;
    QStackedWidget* m_panels = nullptr;
    CClipartTreeDlg* m_clipart = nullptr;
    CTextPanelDlg* m_text = nullptr;
    QLabel* m_infoLine = nullptr;
    QAbstractButton* m_btnOk = nullptr;
    QAbstractButton* m_btnCancel = nullptr;
};
