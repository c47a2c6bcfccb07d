// Writes the user manual as a PDF from its Markdown source: manualgen <source.md> <output.pdf>.
// Run at build time; the PDF is shipped in the program folder.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("IPAPGothic"), 10));
    document.setMarkdown(QString::fromUtf8(source.readAll()));

    // Written whole or not at all: the PDF goes to a temporary file first.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(QStringLiteral("ゾルペッタ３ 操作マニュアル"));
        pdf.setCreator(QStringLiteral("ゾルペッタ３"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        // Without a page size of its own the document is laid out on the writer's pages at its resolution.
        document.print(&pdf);
    }
    return out.commit() ? 0 : 1;
}
