#pragma once
// The About box ("バージョン情報"): the program's picture, version line, maker and web address.

#include "modaldialog.h"

class QLabel;

class CAboutDlg : public CModalDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // The link's click: opens its address when it is an http or https address; false otherwise.
    bool OnLinkClicked();

    QString m_strMaker;
    QString m_strVersion;
    QLabel* m_picture = nullptr;
    QLabel* m_link = nullptr;
    QLabel* m_maker = nullptr;
    QLabel* m_version = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The maker's name the About box shows.
inline const QString kMakerName = QStringLiteral("株式会社ブレバニクス");
