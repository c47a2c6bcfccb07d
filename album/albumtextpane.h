#pragma once
// The text pane of the album editor: the shared text panel whose "追加" puts the text into the page's next
// free text frame and whose "変更" gives the selected text frame the panel's text and look. Texts are held
// to what a text record keeps (140 Shift-JIS bytes).

#include "albumrecords.h"
#include "textpaneldlg.h"

#include <QFont>

class CAlbumDlg;

class CAlbumTextPane : public CTextPanelDlg
{
    Q_OBJECT
public:
    static constexpr int MaxBytes = 140;

    CAlbumTextPane(CAlbumDlg* owner, QWidget* parent);
    ~CAlbumTextPane() override;

    bool OnAdd() override;
    bool OnChange() override;
    // Loads a selected text frame: its text, font, colours and corner rounding.
    void ShowTextObject(const QString& text, const AlbumTextItem& item, const QFont& font);
    // The text-frame item the panel describes.
    AlbumTextItem BuildItem() const;
    // The panel's font at page size.
    QFont ItemFont() const;

    QPlainTextEdit* Edit() const { return m_edit; }

private:
    CAlbumDlg* m_pOwner;
};
