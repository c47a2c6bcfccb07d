#pragma once
// The panorama maker's first page: the photos to join, in order, all of one size. PanoramaMakerDlg runs
// the whole wizard.

#include "panoramapage.h"

#include <QStringList>

class QZImageList;
class QZPushButton;
class QZToolButton;

// Runs the panorama maker on the photos; 1 with the saved file's path in outPath, 2 when cancelled.
int PanoramaMakerDlg(const QStringList& files, QString* outPath);

// The selection pane's panorama run: on success the saved panorama becomes the only file waiting to be
// imported (the caller then imports the pending files). Returns the maker's result.
int MakePanoramaForImport(const QStringList& files);

class CPanoramaFileDlg : public CPanoramaPage
{
    Q_OBJECT
public:
    static constexpr int IDC_LIST = 4002;

    explicit CPanoramaFileDlg(QWidget* parent = nullptr);
    ~CPanoramaFileDlg() override;

    // Adds m_files to the list (stopping at a photo of another size).
    void AddFileVector();
    void OnImport();
    void OnDelete();
    enum class MoveDirection
    {
        Earlier,
        Later
    };
    void OnMove(MoveDirection direction);
    void OnNext();
    // The list's paths in display order.
    QStringList ListPaths() const;

    QStringList m_files; // waiting to be added
    int m_nRefWidth = 0; // every photo must have this size
    int m_nRefHeight = 0;
    QZImageList* m_list = nullptr;
    QZToolButton* m_btnImport = nullptr;
    QZToolButton* m_btnDelete = nullptr;
    QZToolButton* m_btnEarlier = nullptr;
    QZToolButton* m_btnLater = nullptr;
    QZPushButton* m_btnNext = nullptr;
    QZPushButton* m_btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LayoutControls();
    bool m_bShown = false;
};
