#include "textpanelsettings.h"

#include "drawhelpers.h"
#include "settings.h"
#include "texthelpers.h"

namespace {

const QString kKey = QStringLiteral("Default\\Album");
constexpr int kSizeFallback = 20;
constexpr int kRadiusFallback = 24;

} // namespace

TextPanelSettings TextPanelSettings::Load(const QString& defaultFace)
{
    TextPanelSettings s;
    s.fontName =
        g_regUser.GetString(kKey, QStringLiteral("fontname"),
                            defaultFace.isEmpty() ? QStringLiteral("ＭＳ　Ｐゴシック") : defaultFace);
    // A Windows face stands for its IPA font here (its full-width space written either way).
    s.fontName = SubstituteFontFace(QString(s.fontName).replace(QChar(0x3000), QLatin1Char(' ')));
    s.fontSize = g_regUser.GetString(kKey, QStringLiteral("fontsize"), QStringLiteral("10"));
    const int size = ParseInt(s.fontSize);
    if (size < kMinFontSize || size > kMaxFontSize)
        s.fontSize = QString::number(kSizeFallback);
    s.fontColor = g_regUser.GetInt(kKey, QStringLiteral("fontcolor"), 0);
    s.backColor = g_regUser.GetInt(kKey, QStringLiteral("TextBackColor"), 0xFFFFFF);
    s.borderColor = g_regUser.GetInt(kKey, QStringLiteral("TextBorderColor"), 0x808080);
    s.backOn = g_regUser.GetInt(kKey, QStringLiteral("OnTextBackColor"), 1) != 0;
    s.borderOn = g_regUser.GetInt(kKey, QStringLiteral("OnTextBorderColor"), 1) != 0;
    const int radius = int(qint32(g_regUser.GetInt(kKey, QStringLiteral("TextRound"), 10)));
    s.radius = radius < 0 ? 0 : radius > kMaxRadius ? kRadiusFallback : radius;
    s.italic = g_regUser.GetInt(kKey, QStringLiteral("TextItalic"), 0) != 0;
    s.bold = g_regUser.GetInt(kKey, QStringLiteral("TextBold"), 0) != 0;
    s.underline = g_regUser.GetInt(kKey, QStringLiteral("TextUnderline"), 0) != 0;
    return s;
}

void TextPanelSettings::Save() const
{
    g_regUser.SetString(kKey, QStringLiteral("fontname"), fontName);
    g_regUser.SetString(kKey, QStringLiteral("fontsize"), fontSize);
    g_regUser.SetInt(kKey, QStringLiteral("fontcolor"), fontColor);
    g_regUser.SetInt(kKey, QStringLiteral("TextBackColor"), backColor);
    g_regUser.SetInt(kKey, QStringLiteral("TextBorderColor"), borderColor);
    g_regUser.SetInt(kKey, QStringLiteral("OnTextBackColor"), backOn ? 1 : 0);
    g_regUser.SetInt(kKey, QStringLiteral("OnTextBorderColor"), borderOn ? 1 : 0);
    g_regUser.SetInt(kKey, QStringLiteral("TextRound"), quint32(radius));
    g_regUser.SetInt(kKey, QStringLiteral("TextItalic"), italic ? 1 : 0);
    g_regUser.SetInt(kKey, QStringLiteral("TextBold"), bold ? 1 : 0);
    g_regUser.SetInt(kKey, QStringLiteral("TextUnderline"), underline ? 1 : 0);
}
