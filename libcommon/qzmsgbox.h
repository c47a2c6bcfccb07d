#pragma once
// The program's own message box: a gradient dialog with an icon, the message and up to three buttons,
// sized from its text. Every message reaches it through AppMsgBox once QZInstallMsgBox has run.

#include "appmsgbox.h"
#include "wintypes.h"

#include "modaldialog.h"
#include <QPixmap>

class QAbstractButton;
class QKeyEvent;

class QZMsgBoxDlg : public CModalDialog
{
    Q_OBJECT
public:
    // Control ids, left to right for the buttons.
    static constexpr int IDC_MSGTEXT = 1000;
    static constexpr int IDC_BUTTON1 = 3;
    static constexpr int IDC_BUTTON2 = 4;
    static constexpr int IDC_BUTTON3 = 1001;

    explicit QZMsgBoxDlg(QWidget* parent = nullptr);

    // Lays the box out from the members (captions, icon, size, position); DoModal calls it.
    bool OnInitDialog() override;

    // The three buttons from left to right and the message area (valid after construction).
    QAbstractButton* Button(int index) const { return m_buttons[index]; }
    QWidget* TextWidget() const { return m_textWidget; }
    // Whether the type gave the box an icon (a system icon or the caller's).
    bool HasIcon() const { return !m_hIcon.isNull(); }

    BOOL m_bButton1 = 1;
    BOOL m_bButton2 = 1;
    BOOL m_bButton3 = 1;
    BOOL m_bEscAllowed = 0;
    QPixmap m_hIcon;
    unsigned m_nType = 0;
    QString m_strText;
    QString m_strCaption;
    QWidget* m_hOwner = nullptr;
    QString m_strButton[3];

public slots:
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A letter key that names a button's mnemonic presses that button; false when none does.
    bool PressMnemonic(const QKeyEvent* event);
    void OnCommand(int id);
    void placeButtons();
    int visibleButtonCount() const;

    QAbstractButton* m_buttons[3] = {};
    QWidget* m_textWidget = nullptr;
    QList<int> m_results;
};

// Shows the message box; the result is the pressed button (IDOK ... IDNO, or 257..259 for the custom
// type, whose three captions are given). An empty caption means the application's name.
int QZMsgBox(QWidget* owner, const QString& text, const QString& caption, unsigned type,
             const QString& icon = QString(), const QString& button1 = QString(),
             const QString& button2 = QString(), const QString& button3 = QString());

// Makes QZMsgBox the handler of AppMsgBox (and registers the font stand-ins); each program's main calls it.
void QZInstallMsgBox();
