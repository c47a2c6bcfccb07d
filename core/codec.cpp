#include "codec.h"

#include <QStringDecoder>
#include <QList>
#include <QStringEncoder>

namespace Sjis {

namespace {
constexpr const char* kCodecName = "windows-31j";

// Converters are stateful and not thread-safe: one per thread, reset before each use.
QStringEncoder& encoder()
{
    thread_local QStringEncoder enc(kCodecName);
    return enc;
}

QStringDecoder& decoder()
{
    thread_local QStringDecoder dec(kCodecName);
    return dec;
}

bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}
} // namespace

QByteArray Encode(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    QStringEncoder& enc = encoder();
    enc.resetState();
    QByteArray out = enc.encode(text);
    enc.resetState();
    return out;
}

QString Decode(const QByteArray& bytes)
{
    return Decode(bytes.constData(), bytes.size());
}

QString Decode(const char* bytes, qsizetype length)
{
    bool ascii = true;
    for (qsizetype i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes, length);
    QStringDecoder& dec = decoder();
    dec.resetState();
    QString out = dec.decode(QByteArrayView(bytes, length));
    dec.resetState();
    return out;
}

bool CanEncode(const QString& text)
{
    if (isAscii(text))
        return true;
    // The converter's error flag stays set once raised, so decide by the round trip instead:
    // a character without a CP932 form comes back as something else.
    return Decode(Encode(text)) == text;
}

QString Unencodable(const QString& text)
{
    QString bad;
    const auto ucs4 = text.toUcs4();
    for (uint cp32 : ucs4) {
        const char32_t cp = cp32;
        const QString one = QString::fromUcs4(&cp, 1);
        if (!CanEncode(one) && !bad.contains(one))
            bad += one;
    }
    return bad;
}

qsizetype ByteCount(const QString& text)
{
    if (isAscii(text))
        return text.size();
    return Encode(text).size();
}

QString Truncate(const QString& text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    if (text.size() <= maxBytes && isAscii(text))
        return text;
    const QByteArray bytes = Encode(text);
    if (bytes.size() <= maxBytes)
        return text;
    return Decode(TruncateBytes(bytes, maxBytes));
}

QByteArray TruncateBytes(const QByteArray& bytes, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return QByteArray();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype step = IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return bytes.left(i);
}

} // namespace Sjis
