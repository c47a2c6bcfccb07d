/*
 * Runs the poppler tools as child processes and turns their output into values. The functions
 * share run(), which reports success through ok, and they give -1 or a null value when it is
 * false.
 */
#include "pdftools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PdfTools {

namespace {
QByteArray run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    // A program that cannot be started also makes waitForFinished() false, so a missing tool looks
    // like a failed one. The wait ends after 60 seconds.
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0;
    return process.readAllStandardOutput();
}
} // namespace

int PageCount(const QString& path)
{
    bool ok = false;
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}, &ok));
    // MultilineOption lets ^ match at a line inside the output: "Pages:   12" gives 12.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return ok && match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString Text(const QString& path, int page)
{
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // First and last page are the same: 3 becomes -f 3 -l 3.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The "-" sends the text to standard output, where run() collects it.
    arguments << path << QStringLiteral("-");
    bool ok = false;
    const QByteArray text = run(QStringLiteral("pdftotext"), arguments, &ok);
    return ok ? QString::fromUtf8(text) : QString();
}

QImage RenderPage(const QString& path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/page");
    bool ok = false;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
         QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         path, prefix},
        &ok);
    // With -singlefile the picture is named page.png, without a page number. It is loaded here,
    // before dir removes the folder on return.
    return ok ? QImage(prefix + QStringLiteral(".png")) : QImage();
}

} // namespace PdfTools
