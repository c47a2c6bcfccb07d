#pragma once
// Text helpers over QString: blanks, names, comparisons, typed numbers and data-format codes.

#include <QString>

// Remove leading, trailing or both kinds of ASCII blanks (' ' only).
QString TrimLeftSpaces(const QString& text);
QString TrimRightSpaces(const QString& text);
QString TrimSpaces(const QString& text);

// A name for a project, folder or library: not empty, none of " , . / : ; < > ? \ | and no
// control characters.
bool IsValidFileName(const QString& text);

// Case-insensitive comparison in which null texts sort first, then empty ones; -1, 0 or 1.
int SafeCompareNoCase(const QString& a, const QString& b);

// First occurrence of the pattern at or after start; -1 for an empty pattern, a negative start or a
// start beyond length(text) - length(pattern).
int FindSubString(int start, const QString& text, const QString& pattern, bool ignoreCase);

// Normalises an entry by a data-format code: "Z" keeps the text; otherwise full-width characters
// become half-width (those without a half-width form are dropped), "A" upper-cases letters,
// figures stay only with "9", and "9" without "A" or "a" keeps figures alone.
QString ApplyDataFormat(const QString& text, const QString& code);
// The half-width form of one character: the text itself when single-byte in CP932, its half-width
// form for full-width letters, figures, katakana and symbols, else an empty text.
QString ToHalfWidth(QChar c);

// Numbers typed as text. Blanks, '+' and ',' are skipped; '-' counts only as the first character taken;
// '.', CR and LF end the number; anything else gives 0. At most nine figures are read.
int ParseInt(const QString& text);
// The same with up to nine decimals after '.'.
double ParseReal(const QString& text);

int IntAbs(int value);
QString IntToStr(int value);
// Decimal text with ',' between groups of three figures (1234567 -> "1,234,567").
QString IntToStrComma(int value);
QString IntToStrComma64(qint64 value);
QString IntToCString(int value);
QString LongToCString(long value);
QString ShortToCString(short value);
QString ULongToCString(unsigned long value);
