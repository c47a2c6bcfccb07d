#pragma once
// The category input dialog ("写真区分入力"): one photo category's name and its tab name.

#include "dialogbackground.h"
#include "imemode.h"

#include "modaldialog.h"

class QLineEdit;
class QZPushButton;

class CCategoryInputDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxChars = 60;

    explicit CCategoryInputDlg(QWidget* parent = nullptr);

    // Reads and trims both texts; false (with a message) when one is empty.
    bool OnOK();

    QString m_strName;    // the category name
    QString m_strTabName; // the name on the category tab

    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_tabEdit = nullptr;
    QZPushButton* m_ok = nullptr;
    QZPushButton* m_cancel = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DialogBackground m_background;
    CImeMode m_ime;
};
