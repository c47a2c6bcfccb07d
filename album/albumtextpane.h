#pragma once
// The text pane of the album editor: a text, its font and the look of its frame (background, line and
// corner rounding), added to the page as a text frame or put into the selected one. The style settings
// persist under Default\Album.

#include "albumrecords.h"

#include <QFont>
#include <QWidget>

class CAlbumDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QZColorButton;
class QZToolButton;

class CAlbumTextPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxBytes = 140;

    CAlbumTextPane(CAlbumDlg* owner, QWidget* parent);
    ~CAlbumTextPane() override;

    void ShowTextObject(const QString& text, const AlbumTextItem& item, const QFont& font);
    void OnAdd();
    void OnReplace();
    // The text-frame item the pane's settings describe.
    AlbumTextItem BuildItem() const;
    // The font of the preview at page size.
    QFont PreviewFont() const;

    QPlainTextEdit* Edit() const { return m_pEdit; }

private:
    void LoadSettings();
    void SaveSettings() const;
    void UpdatePreview();

    CAlbumDlg* m_pOwner;
    QPlainTextEdit* m_pEdit = nullptr;
    QComboBox* m_pFontName = nullptr;
    QSpinBox* m_pFontSize = nullptr;
    QCheckBox* m_pBold = nullptr;
    QCheckBox* m_pItalic = nullptr;
    QCheckBox* m_pUnderline = nullptr;
    QZColorButton* m_pTextColour = nullptr;
    QCheckBox* m_pUseBack = nullptr;
    QZColorButton* m_pBackColour = nullptr;
    QCheckBox* m_pUseBorder = nullptr;
    QZColorButton* m_pBorderColour = nullptr;
    QSpinBox* m_pRound = nullptr;
    QLabel* m_pPreview = nullptr;
};
