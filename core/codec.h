#pragma once
// The one place where text meets Shift-JIS (CP932) bytes.

#include <QByteArray>
#include <QString>

namespace Sjis {

// Encodes to CP932. Characters CP932 cannot encode become '?'; use CanEncode first where that matters.
QByteArray Encode(const QString& text);
QString Decode(const QByteArray& bytes);
QString Decode(const char* bytes, qsizetype length);

// True when every character of the text has a CP932 encoding.
bool CanEncode(const QString& text);
// The characters of the text that CP932 cannot encode, each once, in order of appearance.
QString Unencodable(const QString& text);

// Length of the text in CP932 bytes.
qsizetype ByteCount(const QString& text);
// The longest prefix of the text whose CP932 form has at most maxBytes bytes (never splits a character).
QString Truncate(const QString& text, qsizetype maxBytes);
// Cuts CP932 bytes to at most maxBytes without leaving half a double-byte character.
QByteArray TruncateBytes(const QByteArray& bytes, qsizetype maxBytes);

// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
inline bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace Sjis
