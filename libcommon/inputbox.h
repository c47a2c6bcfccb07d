#pragma once
// The one-line text prompt: caption, prompt line, edit field with an optional limit in CP932 bytes
// and an input-method mode, OK and Cancel. An empty or blank answer is refused with a message.

#include "imemode.h"

#include "modaldialog.h"

class QLabel;
class QLineEdit;

class CInputBox : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_PROMPT = 1136;
    static constexpr int IDC_VALUE = 1138;

    explicit CInputBox(QWidget* parent = nullptr);

    // The window caption (at most 151 bytes) and the edit field's limit in bytes (0: none).
    void SetTitleMaxLen(const QString& title, int maxLen);
    bool OnInitDialog() override;

    QLineEdit* Edit() const { return m_edit; }

    QString m_szTitle;
    int m_nMaxLen = 0;
    CImeMode m_ime;
    int m_nImeMode = -1;
    QString m_strPrompt;
    QString m_strValue;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool OnOK();

    QLabel* m_prompt = nullptr;
    QLineEdit* m_edit = nullptr;
};
