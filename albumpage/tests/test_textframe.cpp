// Text frames of album pages (tokens, line breaking) and the placing of a turned picture in a frame.

#include "albumtextframe.h"
#include "cpaintowner.h"
#include "qstringprinter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Half-width characters are 10 units wide, everything else 20: line breaks independent of fonts.
int Measure(const QString& s)
{
    int w = 0;
    for (const QChar c : s)
        w += c.unicode() < 0x100 ? 10 : 20;
    return w;
}

struct SplitCase
{
    const char* text;
    const char* drop;
    const char* keep;
    const char* quotes;
    const char* escapes;
    QStringList tokens;
};

TEST(SplitText, TokensByDropKeepQuoteAndEscapeCharacters)
{
    const SplitCase cases[] = {
        {"abc\\ndef", "\n", "", "", "\\", {"abcndef"}},
        {"ab\n\ncd", "\n", "", "", "\\", {"ab", "cd"}},
        {"ab\\\ncd", "\n", "", "", "\\", {"ab\ncd"}},
        {"a,b;c", ",", ";", "", "", {"a", "b", ";", "c"}},
        {"'a,b',c", ",", "", "'", "", {"a,b", "c"}},
        {"x\\", "\n", "", "", "\\", {"x"}},
        {"", "\n", "", "", "\\", {}},
        {"ab\r\ncd\r\n", "\n", "", "", "\\", {"ab\r", "cd\r"}},
    };
    for (const SplitCase& c : cases) {
        QStringList out{QStringLiteral("stale")};
        SplitText(QString::fromUtf8(c.text), out, QString::fromUtf8(c.drop), QString::fromUtf8(c.keep),
                  QString::fromUtf8(c.quotes), QString::fromUtf8(c.escapes));
        EXPECT_EQ(out, c.tokens) << c.text;
    }
}

struct LayoutCase
{
    const char* text;
    int width;
    QStringList lines;
};

TEST(TextFrame, LinesFitTheFrameWidth)
{
    const LayoutCase cases[] = {
        // Exactly as wide as the frame: one line; one more character moves to the next line.
        {"abcdefghij", 100, {"abcdefghij"}},
        {"abcdefghijk", 100, {"abcdefghij", "k"}},
        // A long word without blanks is broken too, and the rest starts the next line.
        {"Supercalifragilistic", 60, {"Superc", "alifra", "gilist", "ic"}},
        // Japanese: 20 units a character.
        {"擁壁工床掘り状況", 100, {"擁壁工床掘", "り状況"}},
        {"擁壁工 A-1", 60, {"擁壁工", " A-1"}},
        // Line ends: CR LF and LF, blank lines kept, a trailing CR never drawn, the last line end ends it.
        {"工種\r\n種別\r\n", 100, {"工種", "種別"}},
        {"上\n\n下", 100, {"上", "", "下"}},
        {"上\r\n\r\n下", 100, {"上", "", "下"}},
        // Backslash and yen sign are text, not escapes.
        {"C:\\data\\n", 200, {"C:\\data\\n"}},
        {"¥1,000\\", 200, {"¥1,000\\"}},
        // A character wider than the frame takes a line of its own.
        {"写真", 10, {"写", "真"}},
        {"", 100, {}},
    };
    for (const LayoutCase& c : cases) {
        const QStringList lines = LayoutTextFrameLines(QString::fromUtf8(c.text), c.width, Measure);
        EXPECT_EQ(lines, c.lines) << c.text << " in " << c.width;
        for (const QString& line : lines) {
            if (line.size() > 1) {
                EXPECT_LE(Measure(line), c.width) << line.toStdString();
            }
        }
    }
}

TEST(TextFrame, DrawReturnsTheHeightOfItsLinesAndDrawsNoBackslashEscape)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(16);
    dc.setFont(font);
    dc.setPen(Qt::black);
    EXPECT_EQ(DrawTextFrame(&dc, QStringLiteral("一行目\r\n二行目\r\n\r\n四行目"), QRect(0, 0, 300, 200), 24),
              4 * 24);
    EXPECT_EQ(DrawTextFrame(&dc, QString(), QRect(0, 0, 300, 200), 24), 0);
    dc.end();
    // Something was drawn in the first and the fourth line, nothing in the blank third one.
    auto inked = [&](int top) {
        for (int y = top; y < top + 20; ++y)
            for (int x = 0; x < 100; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_FALSE(inked(48 + 2));
    EXPECT_TRUE(inked(72));
}

struct FitCase
{
    int width, height;
    WinRect frame;
    int angle;
    QRect expected; // bounding box of the corners
};

TEST(FitRotatedInFrame, TurnedPictureStaysInsideItsFrame)
{
    const FitCase cases[] = {
        // Unturned: the picture fills the frame (fitted to its proportions).
        {400, 300, {0, 0, 400, 300}, 0, QRect(QPoint(0, 0), QPoint(400, 300))},
        {400, 400, {0, 0, 400, 300}, 0, QRect(QPoint(50, 0), QPoint(350, 300))},
        // A quarter turn: the turned 4:3 picture is shrunk to the frame's height instead of reaching
        // 50 units beyond its top and bottom.
        {400, 300, {0, 0, 400, 300}, 9000, QRect(QPoint(88, 0), QPoint(313, 300))},
        {400, 300, {0, 0, 400, 300}, -9000, QRect(QPoint(88, 0), QPoint(313, 300))},
        // A half turn keeps the size.
        {400, 300, {100, 100, 500, 400}, 18000, QRect(QPoint(100, 100), QPoint(500, 400))},
    };
    for (const FitCase& c : cases) {
        QPoint out[4];
        CPaintOwner::FitRotatedInFrame(out, c.width, c.height, &c.frame, c.angle);
        QRect box(out[0], out[0]);
        for (const QPoint& p : out)
            box = box.united(QRect(p, p));
        const QRect bounds(QPoint(box.left(), box.top()), QPoint(box.right(), box.bottom()));
        EXPECT_NEAR(bounds.left(), c.expected.left(), 2) << c.angle;
        EXPECT_NEAR(bounds.top(), c.expected.top(), 2) << c.angle;
        EXPECT_NEAR(bounds.right(), c.expected.right(), 2) << c.angle;
        EXPECT_NEAR(bounds.bottom(), c.expected.bottom(), 2) << c.angle;
        EXPECT_GE(bounds.left(), c.frame.left);
        EXPECT_GE(bounds.top(), c.frame.top);
        EXPECT_LE(bounds.right(), c.frame.right);
        EXPECT_LE(bounds.bottom(), c.frame.bottom);
    }
}

TEST(FitRotatedInFrame, OddAnglesStayInsideAndKeepTheirProportions)
{
    const WinRect frame{20, 40, 320, 240};
    for (const int angle : {1500, 3000, 4500, -3000, 12000}) {
        QPoint out[4];
        CPaintOwner::FitRotatedInFrame(out, 640, 480, &frame, angle);
        for (const QPoint& p : out) {
            EXPECT_GE(p.x(), frame.left - 1) << angle;
            EXPECT_LE(p.x(), frame.right + 1) << angle;
            EXPECT_GE(p.y(), frame.top - 1) << angle;
            EXPECT_LE(p.y(), frame.bottom + 1) << angle;
        }
        const double a = std::hypot(out[1].x() - out[0].x(), out[1].y() - out[0].y());
        const double b = std::hypot(out[2].x() - out[1].x(), out[2].y() - out[1].y());
        const double ratio = std::max(a, b) / std::min(a, b);
        EXPECT_NEAR(ratio, 4.0 / 3.0, 0.03) << angle;
    }
}

} // namespace
