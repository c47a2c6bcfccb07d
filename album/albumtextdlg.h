#pragma once
// The text of a text frame, edited after a double click on the page.

#include "modaldialog.h"

class QPlainTextEdit;

class CAlbumTextDlg : public CModalDialog
{
    Q_OBJECT
public:
    // What a frame's text may hold: 140 Shift-JIS bytes (70 full-width or 140 half-width characters).
    static constexpr int MaxBytes = 140;

    explicit CAlbumTextDlg(QWidget* parent = nullptr);

    QString m_strText;
    QPlainTextEdit* m_pEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnOK();
};

// Keeps a plain text edit within maxBytes Shift-JIS bytes and refuses characters Shift-JIS lacks: what
// cannot be taken is removed again as it is typed or pasted.
void LimitTextBytes(QPlainTextEdit* edit, int maxBytes);
