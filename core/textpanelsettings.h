#pragma once
// The text panel's state as the settings store keeps it (key "Default\Album"): the face, the size, the
// colours, the boxes and the corner radius of the next text. The processing dialog's panel and the album
// editor's text pane read and write the same values.

#include "wintypes.h"

#include <QString>

struct TextPanelSettings
{
    static constexpr int kMinFontSize = 4;
    static constexpr int kMaxFontSize = 150;
    static constexpr int kMaxRadius = 300;

    QString fontName;
    QString fontSize = QStringLiteral("10");
    COLORREF fontColor = 0;
    COLORREF backColor = 0xFFFFFF;
    COLORREF borderColor = 0x808080;
    bool backOn = true;
    bool borderOn = true;
    int radius = 10;
    bool italic = false;
    bool bold = false;
    bool underline = false;

    // Reads the values; a size outside 4..150 becomes "20", a radius below 0 becomes 0 and one above 300
    // becomes 24. defaultFace is taken when no face is stored; a Windows face becomes its stand-in.
    static TextPanelSettings Load(const QString& defaultFace);
    void Save() const;
};
