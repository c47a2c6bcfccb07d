#pragma once
// The text of album text frames: the tokenizer, the conversions between Shift-JIS and wide text, and the
// line breaking that fits each line into the frame's width.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

// Tokens of text: an escape character takes the next character literally and is removed; a quote
// character opens a stretch taken literally up to the same character (both removed); a drop character
// ends a token and is removed; a keep character ends a token and is a token of its own. No empty tokens.
void SplitText(const QString& text, QStringList& out, const QString& drop, const QString& keep,
               const QString& quotes, const QString& escapes);

QString NarrowToWide(const QByteArray& text);
QByteArray WideToNarrow(const QString& text);

// The lines a frame of the given width shows: lines end at line feeds (CR LF or LF, blank lines kept, a
// trailing CR dropped); a line wider than the frame is broken, and what did not fit starts the next line.
// A single character wider than the frame takes a line of its own.
QStringList LayoutTextFrameLines(const QString& text, int width,
                                 const std::function<int(const QString&)>& measure);

// Draws the lines with the painter's font and pen, each lineHeight below the one before, from the frame's
// top-left corner; returns the height used (lines x lineHeight). Clipping is the caller's.
int DrawTextFrame(QPainter* dc, const QString& text, const QRect& frame, int lineHeight);
