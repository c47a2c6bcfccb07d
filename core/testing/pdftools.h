#pragma once
// What a printed PDF file holds, read with poppler-utils (pdfinfo, pdftotext, pdftoppm).

#include <QImage>
#include <QString>

namespace PdfTools {

// The page count, -1 when the file is no PDF.
int PageCount(const QString& path);
// The text of one page (1-based), or of every page for 0, in reading order.
QString Text(const QString& path, int page = 0);
// One page rendered at the resolution (dots per inch); null when it cannot be rendered.
QImage RenderPage(const QString& path, int page, int dpi);

} // namespace PdfTools
