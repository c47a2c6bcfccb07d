#pragma once
// The one message after a print job that drew placeholders for pictures it could not read.

#include <QStringList>

class QWidget;

// Nothing when the list is empty; otherwise one message naming the files (the first ten, then a count).
void ReportPrintFailures(QWidget* owner, const QStringList& failed, const QString& caption);
// The text of that message.
QString PrintFailureText(const QStringList& failed);
