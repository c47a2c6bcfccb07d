/*
 * Copies the text panel's values between the settings store and a plain struct, repairing the
 * face, size and radius on loading, while saving writes the fields as they stand.
 */
#include "textpanelsettings.h"

#include "drawhelpers.h"
#include "settingkeys.h"
#include "texthelpers.h"

namespace {

constexpr int kSizeFallback = 20;
constexpr int kRadiusFallback = 24;

} // namespace

TextPanelSettings TextPanelSettings::Load(const QString& defaultFace)
{
    using namespace SettingKeys;
    TextPanelSettings s;
    s.fontName = defaultFace.isEmpty() ? TextFontName.Get() : TextFontName.Get(defaultFace);
    // A Windows face stands for its IPA font here (its full-width space written either way).
    s.fontName = SubstituteFontFace(QString(s.fontName).replace(QChar(0x3000), QLatin1Char(' ')));
    s.fontSize = TextFontSize.Get();
    const int size = ParseInt(s.fontSize);
    // ParseInt gives 0 for text that is not a number, so such a size also falls back to 20. A size
    // in range keeps the text as it was stored.
    if (size < kMinFontSize || size > kMaxFontSize)
        s.fontSize = QString::number(kSizeFallback);
    s.fontColor = TextFontColor.Get();
    s.backColor = TextBackColor.Get();
    s.borderColor = TextBorderColor.Get();
    s.backOn = TextBackOn.IsOn();
    s.borderOn = TextBorderOn.IsOn();
    // The store holds the radius unsigned; the cast brings a negative one back, so 4294967291
    // reads as -5 and becomes 0 instead of counting as too large.
    const int radius = int(qint32(TextRound.Get()));
    s.radius = radius < 0 ? 0 : radius > kMaxRadius ? kRadiusFallback : radius;
    s.italic = TextItalic.IsOn();
    s.bold = TextBold.IsOn();
    s.underline = TextUnderline.IsOn();
    return s;
}

void TextPanelSettings::Save() const
{
    using namespace SettingKeys;
    TextFontName.Set(fontName);
    TextFontSize.Set(fontSize);
    TextFontColor.Set(fontColor);
    TextBackColor.Set(backColor);
    TextBorderColor.Set(borderColor);
    TextBackOn.Set(backOn ? 1 : 0);
    TextBorderOn.Set(borderOn ? 1 : 0);
    TextRound.Set(quint32(radius));
    TextItalic.Set(italic ? 1 : 0);
    TextBold.Set(bold ? 1 : 0);
    TextUnderline.Set(underline ? 1 : 0);
}
