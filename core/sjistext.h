#pragma once
// Shift-JIS (CP932) byte-string helpers for the places that handle encoded bytes (file formats,
// fixed-width fields). They step over double-byte characters, so a trail byte is never taken
// for '\' or '.'. Positions are byte indexes; -1 means "not found".

#include <QByteArray>

// A double-byte character: lead byte 0x81..0x9F or 0xE0..0xEF, trail byte 0x40..0x7E or 0x80..0xFC.
bool IsSjisLead(unsigned char c);
bool IsSjisTrail(unsigned char c);
// The two bytes at the index form a double-byte character.
bool IsSjisPair(const QByteArray& text, qsizetype index);
// The 16-bit code (lead byte high) is a double-byte character.
bool IsSjisCode(quint16 code);

// First / last occurrence of a single-byte or double-byte (lead byte high) character code.
qsizetype MbStrChr(const QByteArray& text, unsigned code);
qsizetype MbStrRChr(const QByteArray& text, unsigned code);
// Copies at most n bytes without splitting a double-byte character and returns the limit used
// (n, or n - 1 when the n-th byte is a lead byte). For n <= 0, or n == 1 over a lead byte,
// nothing is copied, the target is left as it was, and 0 is returned.
int MbStrNCopy(QByteArray& target, const QByteArray& source, int n);
// First occurrence of the pattern that starts on a character boundary; -1 for empty texts.
qsizetype MbStrStr(const QByteArray& text, const QByteArray& pattern);
qsizetype MbStrStrI(const QByteArray& text, const QByteArray& pattern);
// a-z to A-Z and full-width ａ..ｚ to Ａ..Ｚ, in place.
void MbStrUpper(QByteArray& text);
