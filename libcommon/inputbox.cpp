/*
 * Asks for one line of text in a modal dialog. The caller fills the public members first;
 * OnInitDialog copies them into the controls, a validator limits typing by bytes, and OnOK checks
 * the answer before writing it back to m_strValue.
 */
#include "inputbox.h"

#include "winhelpers.h"

#include "appmsgbox.h"
#include "codec.h"
#include "drawhelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

constexpr qsizetype kTitleBytes = 151;

// Refuses typing that would make the text longer than the limit in CP932 bytes; a text that is
// already too long (an initial value) may still shrink.
class ByteLimitValidator : public QValidator
{
public:
    // Counts the text already in the field, so the initial value has to be set before the
    // validator is created.
    ByteLimitValidator(QLineEdit* edit, int maxBytes)
        : QValidator(edit), m_maxBytes(maxBytes), m_accepted(Sjis::ByteCount(edit->text()))
    {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_accepted = Sjis::ByteCount(text); });
    }
    State validate(QString& input, int&) const override
    {
        const qsizetype bytes = Sjis::ByteCount(input);
        // With a limit of 10 and 14 bytes in the field, an edit leaving 13 passes and one leaving
        // 14 is refused. Each accepted edit lowers the count to beat until the text fits.
        if (bytes <= m_maxBytes || bytes < m_accepted)
            return Acceptable;
        return Invalid;
    }

private:
    int m_maxBytes;
    qsizetype m_accepted; // byte count of the text the field holds now
};

} // namespace

CInputBox::CInputBox(QWidget* parent) : CModalDialog(parent)
{
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 10, false, false);
    setFont(font);
    m_prompt = new QLabel(this);
    m_prompt->setTextFormat(Qt::PlainText);
    m_edit = new QLineEdit(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CInputBox::accept);
    connect(cancel, &QPushButton::clicked, this, &CInputBox::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    setMinimumWidth(400);
}

void CInputBox::SetTitleMaxLen(const QString& title, int maxLen)
{
    m_szTitle = Sjis::Truncate(title, kTitleBytes);
    m_nMaxLen = maxLen;
}

bool CInputBox::OnInitDialog()
{
    m_initialised = true;
    m_prompt->setText(m_strPrompt);
    m_edit->setText(m_strValue);
    if (m_nMaxLen > 0)
        m_edit->setValidator(new ByteLimitValidator(m_edit, m_nMaxLen));
    setWindowTitle(m_szTitle);
    m_ime.Attach(m_edit);
    // A negative mode, the default, leaves the field's input method as it is.
    if (m_nImeMode >= 0)
        m_ime.SetMode(m_nImeMode);
    m_edit->setFocus();
    return true;
}

void CInputBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Setting up a second time would overwrite what the user has typed with the initial value.
    if (!m_initialised)
        OnInitDialog();
}

bool CInputBox::OnOK()
{
    const QString typed = m_edit->text();
    // Only the test ignores surrounding blanks; the answer is stored as typed.
    if (typed.trimmed().isEmpty()) {
        AppMsgBox(this, QStringLiteral("省略する事はできません。"), m_szTitle, MB_ICONEXCLAMATION);
        m_edit->setFocus();
        return false;
    }
    if (!CheckEncodableText(this, typed, m_szTitle)) {
        m_edit->setFocus();
        return false;
    }
    // Reached only by an answer that passed both checks, so m_strValue keeps its initial value
    // after a refusal or Cancel.
    m_strValue = typed;
    return true;
}

void CInputBox::accept()
{
    if (OnOK())
        CModalDialog::accept();
}
