/*
 * Draws pages through one painter onto a printer, into a PDF file or onto preview images, and
 * shows the preview in the widget itself. Callers give positions and sizes in twips, which the
 * painter's transform scales to device dots. StartDoc opens the target, NewPage finishes one page
 * and begins the next, and EndDoc or KillDoc closes the document. The footer is drawn as a page is
 * finished, with the font and colour set at that moment.
 */
#include "printctrl.h"

#include "colorref.h"
#include "drawhelpers.h"
#include "imaging/imaging.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {

// Papers offered by the PDF entries, Windows numbers.
constexpr int kPdfPapers[] = {9, 8, 11, 12, 13, 1, 5, 43};
constexpr int kA4 = 9;

QString testPrinterFile()
{
    return qEnvironmentVariable("TOVIK_TEST_PRINTER");
}

// A code Qt does not know gives A4, so callers get a paper with a real size whatever the code.
QPageSize pageSizeOf(int code)
{
    const QPageSize::PageSizeId id = QPageSize::id(code);
    return QPageSize(id == QPageSize::Custom ? QPageSize::A4 : id);
}

Qt::PenStyle penStyleOf(int style)
{
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

} // namespace

CPrintCtrl::CPrintCtrl(QWidget* parent) : QWidget(parent)
{
    reloadDevices();
    m_device = m_devices.value(0);
    const QString standard = QPrinterInfo::defaultPrinterName();
    if (!standard.isEmpty() && m_devices.contains(standard))
        m_device = standard;
    // Comes last because the default paper depends on the device chosen above.
    m_paperCode = DefaultPaperCode();
}

CPrintCtrl::~CPrintCtrl()
{
    // Ends the painter before its target is destroyed and discards the unfinished output.
    if (m_state == kDocOpen)
        KillDoc();
}

// ---- printers

QString CPrintCtrl::TestPrinterName()
{
    return QStringLiteral("テストプリンター");
}

QString CPrintCtrl::PdfFileEntryName()
{
    return QStringLiteral("PDFファイル");
}

void CPrintCtrl::reloadDevices()
{
    m_devices = QPrinterInfo::availablePrinterNames();
    if (!testPrinterFile().isEmpty())
        m_devices.append(TestPrinterName());
    // Added on each reload, so the list is never empty and its first entry can serve as the
    // fallback device.
    m_devices.append(PdfFileEntryName());
}

bool CPrintCtrl::HasPrinter() const
{
    // One entry is the PDF file itself; a second one means there is something else to print on.
    return m_devices.size() > 1;
}

QString CPrintCtrl::Devices(int index) const
{
    return m_devices.value(index);
}

bool CPrintCtrl::SetDevice(const QString& name)
{
    if (!m_devices.contains(name))
        return false;
    // The cached printer got its name and output format when it was created, so another device
    // needs a new one.
    if (name != m_device)
        m_printer.reset();
    m_device = name;
    return true;
}

QString CPrintCtrl::Port() const
{
    if (m_device == TestPrinterName())
        return testPrinterFile();
    if (m_device == PdfFileEntryName())
        return m_pdfFile;
    return QPrinterInfo::printerInfo(m_device).location();
}

bool CPrintCtrl::isPdfTarget() const
{
    return m_device == TestPrinterName() || m_device == PdfFileEntryName();
}

QList<CPrintCtrl::Paper> CPrintCtrl::Papers() const
{
    QList<Paper> papers;
    auto add = [&papers](const QPageSize& size) {
        // The Windows number is what SetPaperSize takes and what identifies a paper here. Sizes
        // without one are left out, and of several sizes with the same number the first stays.
        const int code = size.windowsId();
        if (code <= 0)
            return;
        for (const Paper& p : papers) {
            if (p.code == code)
                return;
        }
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // Stored in tenths of a millimetre: A4, 210 x 297 mm, becomes 2100 x 2970.
        papers.append({code, size.name(), QSize(qRound(mm.width() * 10), qRound(mm.height() * 10))});
    };
    if (isPdfTarget()) {
        for (int code : kPdfPapers)
            add(pageSizeOf(code));
    } else {
        for (const QPageSize& size : QPrinterInfo::printerInfo(m_device).supportedPageSizes())
            add(size);
        // A printer that reports no usable paper still offers A4.
        if (papers.isEmpty())
            add(pageSizeOf(kA4));
    }
    return papers;
}

int CPrintCtrl::DefaultPaperCode() const
{
    if (!isPdfTarget()) {
        const int code = QPrinterInfo::printerInfo(m_device).defaultPageSize().windowsId();
        if (code > 0)
            return code;
    }
    return kA4;
}

QPrinter* CPrintCtrl::printerForDevice()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (isPdfTarget()) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setResolution(kPdfDpi);
        } else {
            m_printer->setPrinterName(m_device);
        }
    }
    // Done on every call, not just at creation, because paper, orientation, copies or name may
    // have changed since.
    applyPageTo(m_printer.get());
    return m_printer.get();
}

void CPrintCtrl::applyPageTo(QPrinter* printer) const
{
    printer->setPageSize(pageSizeOf(m_paperCode));
    printer->setPageOrientation(m_orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Full page without margins puts the origin at the corner of the paper, which is where the
    // twip coordinates count from. The user's margins are applied by the drawing code instead.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setCopyCount(m_copies);
    printer->setDocName(m_docName);
}

void CPrintCtrl::readPageFrom(const QPrinter& printer)
{
    const int code = printer.pageLayout().pageSize().windowsId();
    // A paper without a Windows number cannot be kept as a code, so the previous choice stays.
    if (code > 0)
        m_paperCode = code;
    m_orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    m_copies = qMax(1, printer.copyCount());
}

// Returns false only when the user cancels a dialog. What was chosen goes into the members, from
// which StartDoc sets up the output.
bool CPrintCtrl::PrintDialog(int type)
{
    if (m_device == TestPrinterName())
        return true; // stands in for hardware: nothing to ask
    QPrinter* printer = printerForDevice();
    if (type == kSetupDialog) {
        QPageSetupDialog dialog(printer, window());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        readPageFrom(*printer);
        return true;
    }
    if (m_device == PdfFileEntryName()) {
        QString path =
            QFileDialog::getSaveFileName(window(), QString(), m_pdfFile, QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return false;
        // "list" becomes "list.pdf" and "list.v2" becomes "list.v2.pdf", while "list.PDF" stays.
        if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".pdf");
        m_pdfFile = path;
        return true;
    }
    QPrintDialog dialog(printer, window());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // Only paper, orientation and copies are read back afterwards, so a selection or page range
    // chosen here would go unused.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog lets the user pick another printer. The cached object already points to it, so
    // only the name has to follow.
    if (printer->printerName() != m_device && m_devices.contains(printer->printerName()))
        m_device = printer->printerName();
    readPageFrom(*printer);
    return true;
}

// ---- page

bool CPrintCtrl::SetPaperSize(int code)
{
    // An unknown code is refused and the current paper kept, rather than turning silently into A4.
    if (QPageSize::id(code) == QPageSize::Custom)
        return false;
    m_paperCode = code;
    return true;
}

int CPrintCtrl::PageWidth() const
{
    const QSizeF mm = pageSizeOf(m_paperCode).size(QPageSize::Millimeter);
    // Landscape swaps the sides. Portrait A4 is 210 mm wide: 210 * 1440 / 25.4 gives 11906 twips.
    return qRound((m_orientation ? mm.height() : mm.width()) * kTwipsPerInch / 25.4);
}

int CPrintCtrl::PageHeight() const
{
    const QSizeF mm = pageSizeOf(m_paperCode).size(QPageSize::Millimeter);
    return qRound((m_orientation ? mm.width() : mm.height()) * kTwipsPerInch / 25.4);
}

void CPrintCtrl::SetMargins(int left, int top, int right, int bottom)
{
    m_margins[0] = qMax(0, left);
    m_margins[1] = qMax(0, top);
    m_margins[2] = qMax(0, right);
    m_margins[3] = qMax(0, bottom);
}

QRect CPrintCtrl::PageArea() const
{
    // A QRect built from two points includes both, hence the -1. On a page 11906 wide with side
    // margins of 500 the corners lie at 500 and 11405, a width of 10906.
    return QRect(QPoint(m_margins[0], m_margins[1]),
                 QPoint(PageWidth() - m_margins[2] - 1, PageHeight() - m_margins[3] - 1));
}

int CPrintCtrl::DeviceDpi() const
{
    // Without an open output the preview's resolution counts, so sizes can be converted before
    // StartDoc too.
    if (m_preview || !m_output)
        return kPreviewDpi;
    return m_output->logicalDpiX();
}

int CPrintCtrl::TwipsToPixels(int twips, int dpi)
{
    // Rounds up so that a started dot counts as a whole one: at 96 dpi 1441 twips give 97. The
    // small subtraction stops a floating-point excess from turning an exact 96 into 97.
    return int(std::ceil(double(twips) * dpi / kTwipsPerInch - 1e-9));
}

int CPrintCtrl::PixelsToTwips(int pixels, int dpi)
{
    return dpi > 0 ? int(std::lround(double(pixels) * kTwipsPerInch / dpi)) : 0;
}

QSize CPrintCtrl::TwipsToDevice(const QSize& twips) const
{
    const int dpi = DeviceDpi();
    return QSize(TwipsToPixels(twips.width(), dpi), TwipsToPixels(twips.height(), dpi));
}

// ---- document

void CPrintCtrl::preparePainter()
{
    const double scale = double(DeviceDpi()) / kTwipsPerInch;
    // Replaces the transform instead of adding to it, so calling this for every page does not
    // multiply the scale. At 600 dpi the factor is 600 / 1440, and 1440 twips cover 600 dots.
    m_painter->setTransform(QTransform::fromScale(scale, scale));
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
}

void CPrintCtrl::beginPreviewPage()
{
    const QSize pixels(TwipsToPixels(PageWidth(), kPreviewDpi), TwipsToPixels(PageHeight(), kPreviewDpi));
    m_currentPreview = QImage(pixels, QImage::Format_RGB32);
    m_currentPreview.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_currentPreview);
    preparePainter();
}

void CPrintCtrl::finishPreviewPage()
{
    // The order matters: the footer needs the painter, and the painter has to let go of the image
    // before the image is copied into the list.
    drawFooter();
    m_painter.reset();
    m_previewPages.append(m_currentPreview);
    m_currentPreview = QImage();
}

// Discards a document that is still open, then starts the first page with the text position at the
// top left margin. On failure the state is kDocAborted and m_error holds the reason.
bool CPrintCtrl::StartDoc()
{
    if (m_state == kDocOpen)
        KillDoc();
    m_error.clear();
    m_pages = 0;
    m_currentX = m_margins[0];
    m_currentY = m_margins[1];
    if (m_preview) {
        m_previewPages.clear();
        m_shownPreview = 0;
        beginPreviewPage();
        m_pages = 1;
        m_state = kDocOpen;
        return true;
    }

    if (isPdfTarget()) {
        const QString path = m_device == TestPrinterName() ? testPrinterFile() : m_pdfFile;
        if (path.isEmpty()) {
            m_error = QStringLiteral("出力先のファイルがありません。");
            m_state = kDocAborted;
            return false;
        }
        // QSaveFile writes to a temporary file and replaces the target only on commit, so an
        // aborted document leaves an existing file as it was.
        m_saveFile = std::make_unique<QSaveFile>(path);
        if (!m_saveFile->open(QIODevice::WriteOnly)) {
            m_error = m_saveFile->errorString();
            m_saveFile.reset();
            m_state = kDocAborted;
            return false;
        }
        auto writer = std::make_unique<QPdfWriter>(m_saveFile.get());
        writer->setResolution(kPdfDpi);
        writer->setTitle(m_docName);
        writer->setCreator(QStringLiteral("ZorpTovik"));
        writer->setPageLayout(QPageLayout(pageSizeOf(m_paperCode),
                                          m_orientation ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
        m_output = std::move(writer);
    } else {
        // Creates the printer if needed and applies the page settings. It then moves to m_output,
        // which leaves m_printer empty, so the next use builds another.
        printerForDevice();
        m_output = std::move(m_printer);
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_output.get())) {
        m_error = QStringLiteral("印刷を開始できませんでした。");
        endOutput(false);
        m_state = kDocAborted;
        return false;
    }
    preparePainter();
    m_pages = 1;
    m_state = kDocOpen;
    return true;
}

bool CPrintCtrl::NewPage()
{
    if (m_state != kDocOpen)
        return false;
    if (m_preview) {
        finishPreviewPage();
        beginPreviewPage();
    } else {
        // Belongs to the page being left, so it has to be drawn before the output moves on.
        drawFooter();
        if (!m_output->newPage()) {
            // The document cannot go on without the page, so it is given up as a whole and further
            // calls return false.
            KillDoc();
            return false;
        }
        preparePainter();
    }
    ++m_pages;
    m_currentX = m_margins[0];
    m_currentY = m_margins[1];
    return true;
}

bool CPrintCtrl::EndDoc()
{
    if (m_state != kDocOpen)
        return false;
    if (m_preview) {
        finishPreviewPage();
        m_state = kDocDone;
        // Keeps the shown page within the finished ones and repaints the widget with it.
        SetPreviewPage(qMin(m_shownPreview, PreviewPageCount() - 1));
        return true;
    }
    drawFooter();
    // The result decides whether the file is kept, and the painter has to end before endOutput
    // destroys the device it paints on.
    const bool written = m_painter->end();
    m_painter.reset();
    endOutput(written);
    // endOutput may have set kDocAborted because the file could not be committed; that must not be
    // overwritten with success.
    if (m_state != kDocAborted)
        m_state = written ? kDocDone : kDocAborted;
    return m_state == kDocDone;
}

// Does nothing unless a document is open, so a second call is harmless. In preview only the page
// in progress is dropped; finished pages stay in the list.
void CPrintCtrl::KillDoc()
{
    if (m_state != kDocOpen)
        return;
    if (m_preview) {
        m_painter.reset();
        m_currentPreview = QImage();
    } else {
        // Comes before the painter ends, as ending it would complete the print job. A PDF writer
        // is not a QPrinter; its file is discarded by endOutput(false) instead.
        if (auto* printer = dynamic_cast<QPrinter*>(m_output.get()))
            printer->abort();
        if (m_painter && m_painter->isActive())
            m_painter->end();
        m_painter.reset();
        endOutput(false);
    }
    m_state = kDocAborted;
}

void CPrintCtrl::endOutput(bool keep)
{
    // The PDF writer holds a pointer to the save file, so it has to go first.
    m_output.reset();
    if (m_saveFile) {
        if (!keep)
            m_saveFile->cancelWriting();
        // After cancelWriting the commit returns false by design and only removes the temporary
        // file. That is why a false result counts as an error only when the file was to be kept.
        if (!m_saveFile->commit() && keep) {
            m_error = m_saveFile->errorString();
            m_state = kDocAborted;
        }
        m_saveFile.reset();
    }
}

// ---- text

void CPrintCtrl::SetFontName(const QString& face)
{
    m_fontFace = face;
}

void CPrintCtrl::SetFontSize(double points)
{
    // Zero or a negative size keeps the previous one.
    m_fontPoints = points > 0 ? points : m_fontPoints;
}

void CPrintCtrl::SetFontBold(bool bold)
{
    m_fontBold = bold;
}

void CPrintCtrl::SetFontItalic(bool italic)
{
    m_fontItalic = italic;
}

// The pixel size is really in twips: 10.5 points become 210 units, which the painter's transform
// scales to the device. It is at least 1 because Qt rejects a pixel size of 0.
QFont CPrintCtrl::TextFont() const
{
    QFont font(SubstituteFontFace(m_fontFace));
    // One point is 20 twips; the painter works in twips.
    font.setPixelSize(qMax(1, int(std::lround(m_fontPoints * 20))));
    font.setBold(m_fontBold);
    font.setItalic(m_fontItalic);
    // Hinting fits glyphs to the pixels of one size. Here text is measured in twips and painted at
    // several resolutions, so its widths have to scale evenly.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

// The widest of the lines, rounded up so that a box of this width holds the text.
int CPrintCtrl::TextWidth(const QString& text) const
{
    const QFontMetricsF metrics(TextFont());
    double widest = 0;
    for (const QString& line : text.split('\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return int(std::ceil(widest));
}

int CPrintCtrl::TextHeight(const QString& text) const
{
    const QFontMetricsF metrics(TextFont());
    // Counts line breaks only, not word wrap. An empty text is one line high, and a break at the
    // end adds another line.
    return int(std::ceil(metrics.height() * (text.count('\n') + 1)));
}

void CPrintCtrl::TextBox(const QString& text, int left, int top, int width, int height, bool wordWrap,
                         bool fillBackground, bool frame)
{
    // Checked before the painter's state is saved, so save and restore stay paired.
    if (!m_painter || width <= 0 || height <= 0)
        return;
    const QRectF box(left, top, width, height);
    QPainter& p = *m_painter;
    p.save();
    if (fillBackground)
        p.fillRect(box, Qt::white);
    p.setClipRect(box, Qt::IntersectClip);
    const QFont font = TextFont();
    p.setFont(font);
    p.setPen(ColorFromRef(m_textColour));

    // Indexed by m_textAlign; a code outside 0 to 8 means left and top. The order differs from
    // PictureRect's: the centre of the box is 6 here but 7 there.
    static constexpr Qt::Alignment kAlign[] = {
        Qt::AlignLeft | Qt::AlignTop,        Qt::AlignHCenter | Qt::AlignTop,
        Qt::AlignRight | Qt::AlignTop,       Qt::AlignLeft | Qt::AlignBottom,
        Qt::AlignHCenter | Qt::AlignBottom,  Qt::AlignLeft | Qt::AlignVCenter,
        Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
        Qt::AlignRight | Qt::AlignBottom};
    const Qt::Alignment align = kAlign[(m_textAlign >= 0 && m_textAlign < 9) ? m_textAlign : 0];

    QString shown = text;
    // Each line is shortened by itself, since elidedText handles a single line. One that is too
    // wide ends in an ellipsis instead of being cut through a letter.
    if (!wordWrap) {
        const QFontMetricsF metrics(font);
        QStringList lines = text.split('\n');
        for (QString& line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, width);
        shown = lines.join('\n');
    }
    p.drawText(box, int(align) | (wordWrap ? Qt::TextWordWrap : 0), shown);
    if (frame) {
        // The pen is centred on the edge of the box, so the clip would cut off the outer half of
        // the frame. restore() brings the earlier clip back.
        p.setClipping(false);
        p.setPen(QPen(ColorFromRef(m_penColour), m_penWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    p.restore();
}

void CPrintCtrl::PrintText(const QString& text)
{
    if (!m_painter)
        return;
    QPainter& p = *m_painter;
    p.save();
    p.setFont(TextFont());
    p.setPen(ColorFromRef(m_textColour));
    const int height = TextHeight(text);
    // Reaches to the edge of the paper, not to the right margin; what is wider is clipped. A start
    // beyond the edge gives width 0.
    const int width = qMax(0, PageWidth() - m_currentX);
    p.setClipRect(QRect(m_currentX, m_currentY, width, height), Qt::IntersectClip);
    p.drawText(QRectF(m_currentX, m_currentY, width, height), Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
    // The next text goes below this one at the same left position. No new page is started at the
    // bottom; that is up to the caller.
    m_currentY += height;
}

void CPrintCtrl::drawFooter()
{
    if (!m_painter || m_footer.isEmpty())
        return;
    const QStringList parts = m_footer.split('|');
    const int height = TextHeight(QStringLiteral("あ"));
    // Centres the line in the footer margin. With a page height of 16838, a margin of 600 and a
    // line of 240 the top is 16838 - 600 + 180 = 16418. A margin smaller than the line counts as
    // the line's height, so the footer stays on the paper.
    const int top = PageHeight() - qMax(m_marginFooter, height) + (qMax(m_marginFooter, height) - height) / 2;
    const int left = m_margins[0], width = PageWidth() - m_margins[0] - m_margins[2];
    // TextBox takes its alignment from the member, so it is borrowed for the parts and put back
    // afterwards.
    const int savedAlign = m_textAlign;
    static constexpr int kPartAlign[] = {0, 1, 2};
    // The parts go left, centre and right: "|2|" prints just a centred 2. Anything after a third
    // part is ignored.
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        m_textAlign = kPartAlign[i];
        TextBox(parts[i], left, top, width, height);
    }
    m_textAlign = savedAlign;
}

// ---- lines

void CPrintCtrl::DrawLine(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return;
    QPen pen(ColorFromRef(m_penColour), m_penWidth, penStyleOf(m_penStyle));
    // A cosmetic pen ignores the twip scale, so width 0 gives a line one dot wide on every device,
    // while other widths scale with the page.
    pen.setCosmetic(m_penWidth <= 0);
    m_painter->save();
    m_painter->setPen(pen);
    m_painter->drawLine(QLineF(x1, y1, x2, y2));
    m_painter->restore();
}

void CPrintCtrl::DrawRectangle(int x1, int y1, int x2, int y2, int radiusX, int radiusY)
{
    if (!m_painter)
        return;
    QPen pen(ColorFromRef(m_penColour), m_penWidth, penStyleOf(m_penStyle));
    pen.setCosmetic(m_penWidth <= 0);
    m_painter->save();
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    // Lets the two corners be given in any order.
    const QRectF rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    if (radiusX > 0 || radiusY > 0)
        m_painter->drawRoundedRect(rect, radiusX, radiusY);
    else
        m_painter->drawRect(rect);
    m_painter->restore();
}

// ---- pictures

QRect CPrintCtrl::PictureRect(const QSize& natural, const QRect& area, int align)
{
    // An empty picture or area gives an empty rectangle, which callers take as nothing to draw.
    if (natural.isEmpty() || area.isEmpty())
        return QRect(area.topLeft(), QSize(0, 0));
    if (align == 11)
        return area;
    QSize size = natural;
    // Code 10 fits the picture to the area even if that enlarges it; the others only shrink it. A
    // 3000 x 1500 picture in a 2000 x 2000 area becomes 2000 x 1000 and, with code 7, starts 500
    // below the top.
    if (align == 10 || size.width() > area.width() || size.height() > area.height())
        size = natural.scaled(area.size(), Qt::KeepAspectRatio);
    if (align == 10)
        align = 7;
    if (align < 0 || align > 8)
        align = 7;
    // Column: 0 left, 1 centre, 2 right; row: 0 top, 1 bottom, 2 middle (the codes' own order).
    const int column = align % 3, row = align / 3;
    const int x = area.left() + (column == 0   ? 0
                                 : column == 1 ? (area.width() - size.width()) / 2
                                               : area.width() - size.width());
    const int y = area.top() + (row == 0   ? 0
                                : row == 1 ? area.height() - size.height()
                                           : (area.height() - size.height()) / 2);
    return QRect(QPoint(x, y), size);
}

void CPrintCtrl::DrawPicture(const QImage& image, const QRect& area, int align)
{
    if (!m_painter || image.isNull())
        return;
    // A picture's natural size is its size on screen, with each pixel counted as a fixed number of
    // twips.
    const QSize natural(image.width() * kScreenTwipsPerPixel, image.height() * kScreenTwipsPerPixel);
    const QRect target = PictureRect(natural, area, align);
    if (!target.isEmpty())
        m_painter->drawImage(QRectF(target), image);
}

// Only reads and measures, without touching the painter; DrawPictureAt does the drawing. Returns
// false if the file cannot be read, decoded or turned.
bool CPrintCtrl::LoadPictureFile(const QString& path, const QRect& area, int align, bool turnLeft,
                                 QImage* image, QRect* target) const
{
    KitFileInfo info;
    if (KitGetFileInfo(path, &info) < 1 || info.width <= 0 || info.height <= 0)
        return false;
    QSize pixels(info.width, info.height);
    // The layout is for the turned picture, so its sides are swapped before the target is worked
    // out.
    if (turnLeft)
        pixels.transpose();
    *target = PictureRect(
        QSize(pixels.width() * kScreenTwipsPerPixel, pixels.height() * kScreenTwipsPerPixel), area, align);
    // An area without room is not an error: the caller gets true and a null image, which
    // DrawPictureAt skips.
    if (target->isEmpty()) {
        *image = QImage();
        return true;
    }
    // Decode at the size the picture takes on this device, never above its own size.
    QSize decode = TwipsToDevice(target->size()).boundedTo(pixels).expandedTo(QSize(1, 1));
    // The file is decoded before it is turned, so the sides are swapped back. For a turned target
    // of 600 x 800 dots it is decoded at 800 x 600.
    if (turnLeft)
        decode.transpose();
    KitBitmap bitmap;
    if (KitLoadFileScaled(path, &bitmap, decode.width(), decode.height()) < 1)
        return false;
    if (turnLeft && KitRotateBitmap(&bitmap, -9000, 0, 0xFFFFFF) < 1)
        return false;
    *image = bitmap.Image();
    return true;
}

void CPrintCtrl::DrawPictureAt(const QImage& image, const QRect& target)
{
    if (m_painter && !image.isNull() && !target.isEmpty())
        m_painter->drawImage(QRectF(target), image);
}

bool CPrintCtrl::DrawPictureFile(const QString& path, const QRect& area, int align, bool turnLeft)
{
    if (!m_painter)
        return false;
    QImage image;
    QRect target;
    if (!LoadPictureFile(path, area, align, turnLeft, &image, &target)) {
        // The page shows which picture is missing, and the caller can go on with the rest.
        DrawPlaceholder(area, path);
        return false;
    }
    DrawPictureAt(image, target);
    return true;
}

void CPrintCtrl::DrawPlaceholder(const QRect& area, const QString& path)
{
    if (!m_painter || area.isEmpty())
        return;
    QPainter& p = *m_painter;
    p.save();
    QPen pen(QColor(128, 128, 128), kScreenTwipsPerPixel);
    p.setPen(pen);
    p.setBrush(QColor(240, 240, 240));
    // The outline is drawn inside the area because a pen spreads to both sides of its line.
    const QRectF box = QRectF(area).adjusted(7.5, 7.5, -7.5, -7.5);
    p.drawRect(box);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
    p.restore();
    const int savedAlign = m_textAlign;
    const COLORREF savedColour = m_textColour;
    // Text settings are borrowed for the file name, centred in its box and black, and restored
    // below so that the caller's next text is unaffected.
    m_textAlign = 6;
    m_textColour = 0;
    const int height = TextHeight(QStringLiteral("あ"));
    // Leaves 60 twips free on each side. In an area no wider than 120 the box has no width and
    // TextBox draws no name.
    TextBox(QFileInfo(path).fileName(), area.left() + 60, area.center().y() - height / 2, area.width() - 120,
            height, false, true);
    m_textAlign = savedAlign;
    m_textColour = savedColour;
}

// ---- preview

QImage CPrintCtrl::PreviewPage(int index) const
{
    return m_previewPages.value(index);
}

void CPrintCtrl::SetPreviewPage(int index)
{
    // An index past the last page is not cut here; paintEvent then finds no page and shows the
    // plain background.
    m_shownPreview = qMax(0, index);
    update();
}

void CPrintCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const QImage page = m_previewPages.value(m_shownPreview);
    if (page.isNull())
        return;
    // The right and bottom edges leave 4 pixels more than the others, room for the shadow drawn 4
    // pixels down and to the right.
    const QRect inner = rect().adjusted(8, 8, -12, -12);
    const QSize shown = page.size().scaled(inner.size(), Qt::KeepAspectRatio);
    const QRect target(inner.left() + (inner.width() - shown.width()) / 2,
                       inner.top() + (inner.height() - shown.height()) / 2, shown.width(), shown.height());
    // The shadow comes first so that the page covers all of it but the two edges.
    p.fillRect(target.translated(4, 4), QColor(64, 64, 64));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, page);
}
