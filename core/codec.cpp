#include "codec.h"

#include <QList>
#include <QStringDecoder>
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

// The forms other software uses for characters CP932 has under another code point.
struct FormMapping
{
    char16_t from;
    char16_t to;
};
constexpr FormMapping kCp932Forms[] = {
    {u'\u301C', u'\uFF5E'}, // WAVE DASH -> FULLWIDTH TILDE
    {u'\u2212', u'\uFF0D'}, // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {u'\u2016', u'\u2225'}, // DOUBLE VERTICAL LINE -> PARALLEL TO
    {u'\u00A2', u'\uFFE0'}, // CENT SIGN
    {u'\u00A3', u'\uFFE1'}, // POUND SIGN
    {u'\u00AC', u'\uFFE2'}, // NOT SIGN
    {u'\u2014', u'\u2015'}, // EM DASH -> HORIZONTAL BAR
};

// One converter call on text that has only CP932 forms.
QByteArray encodeRaw(const QString& text)
{
    QStringEncoder& enc = encoder();
    enc.resetState();
    QByteArray out = enc.encode(text);
    enc.resetState();
    return out;
}

QString decodeRaw(QByteArrayView bytes)
{
    QStringDecoder& dec = decoder();
    dec.resetState();
    QString out = dec.decode(bytes);
    dec.resetState();
    return out;
}

// The converter's error flag stays set once raised and its substitute for a missing character is a
// byte pair of its own, so a character counts as encodable only when its bytes decode back to it.
bool encodesExactly(const QString& one, QByteArray* bytes)
{
    *bytes = encodeRaw(one);
    return !bytes->isEmpty() && decodeRaw(*bytes) == one;
}

// Text already in CP932 forms: the converter's bytes when the whole text comes back unchanged, else
// character by character with '?' for each that has no encoding.
QByteArray encodeForms(const QString& text)
{
    QByteArray whole = encodeRaw(text);
    if (decodeRaw(whole) == text)
        return whole;
    QByteArray out;
    out.reserve(whole.size());
    const auto ucs4 = text.toUcs4();
    for (uint cp32 : ucs4) {
        const char32_t cp = cp32;
        QByteArray bytes;
        out += encodesExactly(QString::fromUcs4(&cp, 1), &bytes) ? bytes : QByteArray("?");
    }
    return out;
}
} // namespace

QString ToCp932Forms(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        for (const FormMapping& form : kCp932Forms) {
            if (c.unicode() == form.from) {
                c = QChar(form.to);
                break;
            }
        }
    }
    return out;
}

QByteArray Encode(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    return encodeForms(ToCp932Forms(text));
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
    return decodeRaw(QByteArrayView(bytes, length));
}

bool CanEncode(const QString& text)
{
    if (isAscii(text))
        return true;
    const QString forms = ToCp932Forms(text);
    return decodeRaw(encodeRaw(forms)) == forms;
}

QString Unencodable(const QString& text)
{
    QString bad;
    if (CanEncode(text))
        return bad;
    const auto ucs4 = text.toUcs4();
    for (uint cp32 : ucs4) {
        const char32_t cp = cp32;
        const QString one = QString::fromUcs4(&cp, 1);
        QByteArray bytes;
        if (cp >= 0x80 && !encodesExactly(ToCp932Forms(one), &bytes) && !bad.contains(one))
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
    // A UTF-16 unit never takes more than two CP932 bytes: a text that short fits without encoding.
    if (text.size() * 2 <= maxBytes || (text.size() <= maxBytes && isAscii(text)))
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
        const qsizetype step =
            IsLeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return bytes.left(i);
}

} // namespace Sjis
