/*
 * Passes each declared setting's key, name and fallback to g_regUser, which must be opened first:
 * until then reads give the fallback and writes store nothing.
 */
#include "settingkeys.h"

#include "settings.h"

quint32 IntSetting::Get(quint32 fallback) const
{
    return g_regUser.GetInt(key, name, fallback);
}

BOOL IntSetting::Set(quint32 value) const
{
    return g_regUser.SetInt(key, name, value);
}

QString TextSetting::Get(const QString& fallback) const
{
    return g_regUser.GetString(key, name, fallback);
}

BOOL TextSetting::Set(const QString& text) const
{
    return g_regUser.SetString(key, name, text);
}

void TextListSetting::Clear() const
{
    // Every value under the key goes, whatever its name, but a key that has sub-keys is left
    // whole.
    g_regUser.DeleteKey(key);
}

RectSetting::Edges RectSetting::Get(const Edges& fallback) const
{
    const auto read = [this](const char* edge, int shown) {
        // The casts carry negative edges through the unsigned store: -8 travels as 4294967288 and
        // returns as -8.
        return int(qint32(g_regUser.GetInt(key, prefix + QLatin1String(edge), quint32(shown))));
    };
    return {read("left", fallback.left), read("top", fallback.top), read("right", fallback.right),
            read("bottom", fallback.bottom)};
}

RectSetting::Edges RectSetting::EdgesOf(const QRect& rect)
{
    // QRect(10, 20, 300, 200) has right() 309 and bottom() 219, giving edges 310 and 220.
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

void RectSetting::Set(const QRect& rect) const
{
    const Edges edges = EdgesOf(rect);
    g_regUser.SetInt(key, prefix + QLatin1String("left"), quint32(edges.left));
    g_regUser.SetInt(key, prefix + QLatin1String("top"), quint32(edges.top));
    g_regUser.SetInt(key, prefix + QLatin1String("right"), quint32(edges.right));
    g_regUser.SetInt(key, prefix + QLatin1String("bottom"), quint32(edges.bottom));
}
