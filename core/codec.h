#pragma once
// The one place where text meets Shift-JIS (CP932) bytes.

#include <QByteArray>
#include <QString>

namespace Sjis {

// The text with the Unicode forms other software uses for JIS characters replaced by the forms CP932
// encodes: 〜 U+301C, − U+2212, ‖ U+2016, ¢ £ ¬ and — U+2014 (Linux input methods type them).
QString ToCp932Forms(const QString& text);

// Encodes to CP932 after ToCp932Forms. A character CP932 still cannot encode becomes '?' (never bytes
// that are no character); callers that must not lose text check CanEncode or Unencodable first.
QByteArray Encode(const QString& text);
QString Decode(const QByteArray& bytes);
QString Decode(const char* bytes, qsizetype length);

// True when every character of the text has a CP932 encoding (after ToCp932Forms).
bool CanEncode(const QString& text);
// The characters of the text that CP932 cannot encode, each once, in order of appearance: what a caller
// refuses where text is typed, or reports where it comes from a file.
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
