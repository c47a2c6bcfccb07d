#pragma once
// The mail dialog ("メール送信"): the chosen photos, optionally converted to JPEG and reduced into a folder
// of their own in the work folder, go to the desktop's mail program as attachments of a new message.

#include "dialogbackground.h"
#include "mailclient.h"
#include "mailrules.h"
#include "wintypes.h"

#include "modaldialog.h"
#include <QStringList>

class QComboBox;
class QLabel;
class QZCheckButton;
class QZProgressCtrl;
class QZPushButton;

class CMailDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 328;
    static constexpr int IDC_SEND = 1220;
    static constexpr int IDC_CANCEL = 2;
    static constexpr int IDC_CONVERT = 1217;
    static constexpr int IDC_TO_JPEG = 1218;
    static constexpr int IDC_RESIZE = 1219;
    static constexpr int IDC_QUALITY = 1191;
    static constexpr int IDC_SIZE = 1192;
    static constexpr int IDC_PROGRESS = 1140;
    static constexpr int IDC_COUNT = 1144;
    // How long the mail command may take to answer before its window counts as open.
    static constexpr int kMailWaitMs = 5000;

    explicit CMailDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    QStringList m_files; // full paths of the photos, filled by the caller

    // The option rules: the conversion check enables the two options, each option its combo.
    void UpdateOptionStates();
    MailRules::Options CurrentOptions() const;
    // Converts and hands the files over; false keeps the dialog open.
    bool OnSend();
    // The message for a mail command that failed (owner null once the dialog is gone).
    static void ReportMailFailure(QWidget* owner, MailClient::Result result, const QString& detail);
    // The files handed to the mail program by the last send.
    QStringList Attachments() const { return m_attachments; }

    QZCheckButton* m_convert = nullptr;
    QZCheckButton* m_toJpeg = nullptr;
    QZCheckButton* m_resize = nullptr;
    QComboBox* m_quality = nullptr;
    QComboBox* m_size = nullptr;
    QZProgressCtrl* m_progress = nullptr;
    QLabel* m_count = nullptr;
    QZPushButton* m_send = nullptr;
    QZPushButton* m_cancel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCommand(int id);

    DialogBackground m_background;
    QStringList m_attachments;
};
