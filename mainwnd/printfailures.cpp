/*
 * Builds and shows the single message that names the pictures replaced by frames in a print,
 * shortening long lists.
 */
#include "printfailures.h"

#include "appmsgbox.h"

#include <QFileInfo>
#include <QWidget>

namespace {
constexpr int kListed = 10;
}

QString PrintFailureText(const QStringList& failed)
{
    QString text = QStringLiteral("次の写真を読み込めなかった為、写真の代わりに枠を印刷しました。\n");
    for (int i = 0; i < failed.size() && i < kListed; ++i)
        text += QStringLiteral("\n") + QFileInfo(failed[i]).fileName();
    // With 13 failures the text names ten files and adds a count of 3.
    if (failed.size() > kListed)
        text += QStringLiteral("\nほか %1枚").arg(failed.size() - kListed);
    return text;
}

void ReportPrintFailures(QWidget* owner, const QStringList& failed, const QString& caption)
{
    if (failed.isEmpty())
        return;
    AppMsgBox(owner, PrintFailureText(failed), caption, MB_ICONEXCLAMATION);
}
