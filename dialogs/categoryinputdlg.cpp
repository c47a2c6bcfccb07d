/*
 * Asks for a category name and its tab name, with m_strName and m_strTabName carrying the texts in
 * both directions. The caller sets them before running the dialog, showEvent copies them into the
 * fields, and OnOK copies the trimmed input back. The dialog ends with IDOK only when both texts
 * are filled in and pass the encoding check.
 */
#include "categoryinputdlg.h"

#include "appmsgbox.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settings.h"
#include "winhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {
}

CCategoryInputDlg::CCategoryInputDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("写真区分入力"));
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = 0;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 10);
    auto* grid = new QGridLayout;
    m_nameEdit = new QLineEdit(this);
    // This limit counts UTF-16 units, not bytes, and also cuts longer text set by the program.
    m_nameEdit->setMaxLength(kMaxChars);
    m_tabEdit = new QLineEdit(this);
    m_tabEdit->setMaxLength(kMaxChars);
    grid->addWidget(new QLabel(QStringLiteral("写真区分"), this), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("写真区分\nタブ表示名"), this), 1, 0);
    grid->addWidget(m_tabEdit, 1, 1);
    grid->setColumnMinimumWidth(1, 260);
    outer->addLayout(grid);
    outer->addSpacing(10);

    m_ok = MakeSkinnedButton(this, QStringLiteral("O  K"), 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    AddButtonRow(outer, {m_ok, m_cancel});

    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        if (OnOK())
            done(IDOK);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    InstallEnterToTab(this);
    m_ime.Attach(this);
}

void CCategoryInputDlg::showEvent(QShowEvent* event)
{
    // The fields are filled here rather than in the constructor because the caller assigns the
    // members after construction and may run the same object again.
    m_nameEdit->setText(m_strName);
    m_tabEdit->setText(m_strTabName);
    m_nameEdit->setFocus();
    m_ime.SetMode(kImeHiragana);
    QDialog::showEvent(event);
}

bool CCategoryInputDlg::OnOK()
{
    // The members are overwritten before any check, so after a refused OK followed by a cancel
    // they hold the refused input. Use them only when the result is IDOK.
    m_strName = m_nameEdit->text().trimmed();
    m_strTabName = m_tabEdit->text().trimmed();
    const QString caption = QStringLiteral("写真区分入力");
    if (m_strName.isEmpty()) {
        AppMsgBox(this, QStringLiteral("写真区分を入力してください。"), caption, MB_ICONEXCLAMATION);
        m_nameEdit->setFocus();
        return false;
    }
    if (m_strTabName.isEmpty()) {
        AppMsgBox(this, QStringLiteral("写真区分タブ表示名を入力してください。"), caption,
                  MB_ICONEXCLAMATION);
        m_tabEdit->setFocus();
        return false;
    }
    // Joining the texts lets one check, and at most one call for a message, cover both fields.
    return CheckEncodableText(this, m_strName + m_strTabName, caption);
}

void CCategoryInputDlg::accept()
{
    // Enter moves to the next field; only the OK button ends the dialog.
}

void CCategoryInputDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
