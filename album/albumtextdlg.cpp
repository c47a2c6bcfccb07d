/*
 * Edits the text of a frame in a small modal dialog and supplies the byte limit for its edit
 * field. OnInitDialog() loads m_strText into the field and then attaches LimitTextBytes(), which
 * checks the whole text at each change and puts the last accepted one back when the check fails.
 * OnOK() writes the trimmed text to m_strText; cancelling leaves that member as it was.
 */
#include "albumtextdlg.h"

#include "codec.h"
#include "winhelpers.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

void LimitTextBytes(QPlainTextEdit* edit, int maxBytes)
{
    // The last accepted text outlives this call and belongs to the edit: it is freed when the edit
    // is destroyed.
    auto* lastGood = new QString(edit->toPlainText());
    QObject::connect(edit, &QObject::destroyed, edit, [lastGood] { delete lastGood; });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxBytes, lastGood] {
        // With a limit of 140, 69 full-width characters and one line break come to 138 + 2 = 140
        // bytes and still fit.
        const QString text = edit->toPlainText();
        // Line ends are stored as CR LF: two bytes each.
        const qsizetype bytes = Sjis::ByteCount(text) + text.count(QLatin1Char('\n'));
        // Text put in by the program (a frame's stored text) is taken as it is.
        if ((bytes <= maxBytes && Sjis::CanEncode(text)) || edit->property("tovikLoading").toBool()) {
            *lastGood = text;
            return;
        }
        // Without the block, setPlainText() below would emit textChanged and run this handler
        // again from within itself.
        const QSignalBlocker block(edit);
        if (!Sjis::CanEncode(text))
            CheckEncodableText(edit, text, QStringLiteral("アルバム作成"));
        // setPlainText() resets the cursor, so its place before the refused input is worked out
        // first: 3 characters pasted at 4 leave it at 7, and 7 - 3 = 4.
        const int cursor = edit->textCursor().position() - int(text.size() - lastGood->size());
        edit->setPlainText(*lastGood);
        QTextCursor c = edit->textCursor();
        c.setPosition(std::clamp(cursor, 0, int(lastGood->size())));
        edit->setTextCursor(c);
    });
}

CAlbumTextDlg::CAlbumTextDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("テキスト"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("全角70文字、半角140文字まで入力可能。"), this));
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setObjectName(QStringLiteral("edit1138"));
    layout->addWidget(m_pEdit);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("O K"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    layout->addWidget(buttons);
    resize(360, 220);
}

bool CAlbumTextDlg::OnInitDialog()
{
    // The text goes in before the limiter is attached, so it becomes the first accepted text
    // without being checked.
    m_pEdit->setPlainText(m_strText);
    LimitTextBytes(m_pEdit, MaxBytes);
    m_pEdit->setFocus();
    m_pEdit->moveCursor(QTextCursor::End);
    return true;
}

void CAlbumTextDlg::keyPressEvent(QKeyEvent* event)
{
    // Only the buttons and the close box end the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CAlbumTextDlg::OnOK()
{
    QString text = m_pEdit->toPlainText();
    // Trailing line breaks count as spaces too, so a text of blanks alone ends up empty.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    m_strText = text;
    done(1);
}
