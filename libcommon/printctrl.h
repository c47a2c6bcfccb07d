#pragma once
// The print control: one document drawn either into an on-screen preview or onto a printer, in twips
// (1440 per inch) measured from the paper's top-left corner. Every printing program of the suite uses it.
//
// Printers: the printers Qt knows (CUPS), the test printer when TOVIK_TEST_PRINTER names a PDF file (it
// stands in for hardware: its print dialog accepts without asking), and last the entry "PDFファイル",
// which asks for a file name when printing starts. HasPrinter() is false when neither a printer nor the
// test printer exists; the PDF entry is offered all the same.
//
// Printing draws at the printer's own resolution (PDF: 300 dpi): a picture file is decoded once, at the
// size it takes on the page, and let go after it is drawn. Text is drawn as text in the substituted font.
// A PDF file is written whole or not at all: an aborted document leaves the old file as it was.
//
// Picture alignment codes of DrawPicture / DrawPictureFile:
//   0 top-left   1 top      2 top-right
//   6 left       7 centre   8 right
//   3 bottom-left 4 bottom  5 bottom-right
//   10 scaled to fit the area keeping the aspect ratio, centred; 11 stretched to fill the area.
// For 0..8 a picture has its natural size: one picture pixel is one screen pixel at 96 dpi (15 twips),
// the size a picture shown on the screen at 100 % has on paper. A picture whose natural size does not
// fit the area is reduced, keeping its aspect ratio, until it fits; it is never enlarged. Unknown codes
// count as 7.
//
// Text-box alignment codes (TextAlign):
//   0 left/top     1 centre/top     2 right/top
//   3 left/bottom  4 centre/bottom  5 left/middle
//   6 centre/middle 7 right/middle  8 right/bottom
// Text boxes clip their text to the box; a line that is too wide for an unwrapped box is elided ("…").

#include "wintypes.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QSaveFile;

class CPrintCtrl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTwipsPerInch = 1440;
    static constexpr int kScreenTwipsPerPixel = 15; // 96 dpi
    static constexpr int kPdfDpi = 300;
    static constexpr int kPreviewDpi = 96;

    // Document states: DocState() gives kDocOpen while pages may be drawn.
    static constexpr int kDocNone = 0;
    static constexpr int kDocDone = 1;
    static constexpr int kDocAborted = 2;
    static constexpr int kDocOpen = 3;

    // Printer dialog types.
    static constexpr int kSetupDialog = 0;
    static constexpr int kPrintDialog = 1;

    struct Paper
    {
        int code = 0; // Windows paper number
        QString name;
        QSize tenthsMm; // portrait
    };

    explicit CPrintCtrl(QWidget* parent = nullptr);
    ~CPrintCtrl() override;

    // ---- printers
    static QString TestPrinterName();
    static QString PdfFileEntryName();
    bool HasPrinter() const;
    int NDevices() const { return int(m_devices.size()); }
    QString Devices(int index) const;
    QString Device() const { return m_device; }
    bool SetDevice(const QString& name);
    QString Port() const;
    // The papers of the current printer in its own order, and the one it starts with.
    QList<Paper> Papers() const;
    int DefaultPaperCode() const;
    // Setup (0) or print dialog (1, 2); true when the user accepted.
    bool PrintDialog(int type);
    int Copies() const { return m_copies; }
    void SetCopies(int copies) { m_copies = qMax(1, copies); }
    // The file the PDF entry writes to; asked for by the print dialog when empty.
    void SetPdfFile(const QString& path) { m_pdfFile = path; }
    QString PdfFile() const { return m_pdfFile; }

    // ---- page (twips)
    int PaperSize() const { return m_paperCode; }
    bool SetPaperSize(int code);
    int Orientation() const { return m_orientation; }
    void SetOrientation(int orientation) { m_orientation = orientation ? 1 : 0; }
    int PageWidth() const;
    int PageHeight() const;
    int MarginLeft() const { return m_margins[0]; }
    int MarginTop() const { return m_margins[1]; }
    int MarginRight() const { return m_margins[2]; }
    int MarginBottom() const { return m_margins[3]; }
    void SetMargins(int left, int top, int right, int bottom);
    void SetMarginHeader(int twips) { m_marginHeader = twips; }
    void SetMarginFooter(int twips) { m_marginFooter = twips; }
    // Parts separated by "|": left, centre, right; printed at the foot of every page.
    void SetFooter(const QString& text) { m_footer = text; }
    // Drawing area inside the margins.
    QRect PageArea() const;
    static int TwipsPerPixelX() { return kScreenTwipsPerPixel; }
    static int TwipsPerPixelY() { return kScreenTwipsPerPixel; }
    // The painter of the page being drawn (twips), null outside a document.
    QPainter* PageDC() const { return m_painter.get(); }
    // Device pixels of the page being drawn, per inch.
    int DeviceDpi() const;
    QSize TwipsToDevice(const QSize& twips) const;
    static int TwipsToPixels(int twips, int dpi);
    static int PixelsToTwips(int pixels, int dpi);

    // ---- document
    void SetDocName(const QString& name) { m_docName = name; }
    void SetPreview(bool preview) { m_preview = preview; }
    bool Preview() const { return m_preview; }
    bool StartDoc();
    bool NewPage();
    // Prints (or completes the preview); false when the output could not be written.
    bool EndDoc();
    void KillDoc();
    int DocState() const { return m_state; }
    int PageCount() const { return m_pages; }
    QString LastError() const { return m_error; }

    // ---- text
    void SetFontName(const QString& face);
    void SetFontSize(double points);
    void SetFontBold(bool bold);
    void SetFontItalic(bool italic);
    void SetTextColor(COLORREF colour) { m_textColour = colour; }
    QString FontName() const { return m_fontFace; }
    double FontSize() const { return m_fontPoints; }
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    int TextAlign() const { return m_textAlign; }
    void SetTextAlign(int align) { m_textAlign = align; }
    void SetTextBoxOption(int option) { m_textBoxOption = option; }
    void TextBox(const QString& text, int left, int top, int width, int height, bool wordWrap = false,
                 bool fillBackground = false, bool frame = false);
    void SetCurrentX(int x) { m_currentX = x; }
    void SetCurrentY(int y) { m_currentY = y; }
    int CurrentX() const { return m_currentX; }
    int CurrentY() const { return m_currentY; }
    // Prints one line at the current position and moves the current y below it.
    void PrintText(const QString& text);
    QFont TextFont() const;

    // ---- lines
    void SetPenColor(COLORREF colour) { m_penColour = colour; }
    void SetPenWidth(int twips) { m_penWidth = twips; }
    void SetPenStyle(int style) { m_penStyle = style; }
    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawRectangle(int x1, int y1, int x2, int y2, int radiusX = 0, int radiusY = 0);

    // ---- pictures
    // Where a picture of the natural size (twips) goes in the area for an alignment code.
    static QRect PictureRect(const QSize& natural, const QRect& area, int align);
    void DrawPicture(const QImage& image, const QRect& area, int align);
    // Decodes the file at the size it takes on this page (turned a quarter to the left when asked) and
    // draws it; a file that cannot be read becomes a placeholder, and the result is false.
    bool DrawPictureFile(const QString& path, const QRect& area, int align, bool turnLeft = false);
    // The decoding step of DrawPictureFile alone: the picture at the size it takes on this page and the
    // rectangle it goes into; false when the file cannot be read. A caller drawing one picture into
    // several places decodes it once and draws it with DrawPictureAt.
    bool LoadPictureFile(const QString& path, const QRect& area, int align, bool turnLeft, QImage* image,
                         QRect* target) const;
    void DrawPictureAt(const QImage& image, const QRect& target);
    // A framed box with the file name, for a picture that cannot be read.
    void DrawPlaceholder(const QRect& area, const QString& path);

    // ---- preview
    int PreviewPageCount() const { return int(m_previewPages.size()); }
    QImage PreviewPage(int index) const;
    void SetPreviewPage(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reloadDevices();
    bool isPdfTarget() const;
    QPrinter* printerForDevice();
    void applyPageTo(QPrinter* printer) const;
    void readPageFrom(const QPrinter& printer);
    void beginPreviewPage();
    void finishPreviewPage();
    void preparePainter();
    void drawFooter();
    void endOutput(bool keep);

    QStringList m_devices;
    QString m_device;
    QString m_pdfFile;
    int m_copies = 1;
    int m_paperCode = 9; // A4
    int m_orientation = 0;
    int m_margins[4] = {1440, 1440, 1440, 1440};
    int m_marginHeader = 0;
    int m_marginFooter = 0;
    QString m_footer;
    QString m_docName;
    bool m_preview = true;
    int m_state = kDocNone;
    int m_pages = 0;
    QString m_error;

    QString m_fontFace = QStringLiteral("IPAPGothic");
    double m_fontPoints = 10.0;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    COLORREF m_textColour = 0;
    int m_textAlign = 0;
    int m_textBoxOption = 0;
    int m_currentX = 0;
    int m_currentY = 0;

    COLORREF m_penColour = 0;
    int m_penWidth = 0;
    int m_penStyle = 0;

    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QPagedPaintDevice> m_output;
    std::unique_ptr<QSaveFile> m_saveFile;
    std::unique_ptr<QPrinter> m_printer; // the system dialog's choices for the current printer
    QImage m_currentPreview;
    QList<QImage> m_previewPages;
    int m_shownPreview = 0;
};
