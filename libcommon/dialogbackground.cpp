/*
 * Paints a dialog's background in layers, each over the one before: the fill, the header band, the
 * title, then the etched line. PaintDialogFrame only fills in a DialogBackground with the skin
 * colours and hands it to Paint. The remaining helpers make skinned buttons and line them up in a
 * row at the end of a layout.
 */
#include "dialogbackground.h"

#include "colorref.h"
#include "drawhelpers.h"
#include "settings.h"

#include "qzpushbutton.h"
#include "qzskinbitmap.h"

#include <QBoxLayout>
#include <QPainter>
#include <QWidget>

void DialogBackground::Paint(QWidget* widget, QPainter* painter) const
{
    const QRect client = widget->rect();
    if (plain)
        painter->fillRect(client, widget->palette().window());
    else
        FillClientGradient(painter, client, top, bottom, topPercent, 0);
    if (bandHeight > 0)
        DrawHeaderGradient(painter, QRect(0, 0, client.width(), bandHeight));
    if (!title.isEmpty()) {
        QFont font;
        MakeFont(&font, QStringLiteral("MS UI Gothic"), 12, true, false);
        // Saved and restored so that the caller's painter keeps its own font and pen.
        painter->save();
        painter->setFont(font);
        painter->setPen(ColorFromRef(titleColor));
        const QFontMetrics metrics(font);
        // drawText places the baseline, so the ascent is added to make titlePos the top left of
        // the text: y 8 with an ascent of 12 draws at 20.
        painter->drawText(titlePos.x(), titlePos.y() + metrics.ascent(), title);
        painter->restore();
    }
    if (etchedFromBottom > 0) {
        const int y = client.height() - etchedFromBottom;
        DrawEtchedLine(painter, 0, y, client.width(), y);
    }
}

void PaintDialogFrame(QWidget* widget, QPainter* painter, int headerHeight, int buttonRowHeight,
                      const QString& title, COLORREF titleColor)
{
    // Fields not set here keep their defaults, such as the title position and the 50 percent band.
    DialogBackground background;
    background.top = g_crSkin2;
    background.bottom = g_crSkin3;
    background.bandHeight = headerHeight;
    background.title = title;
    background.titleColor = titleColor;
    background.etchedFromBottom = buttonRowHeight;
    background.Paint(widget, painter);
}

QZPushButton* MakeSkinnedButton(QWidget* parent, const QString& text, int style, int width)
{
    auto* button = new QZPushButton(parent);
    button->setText(text);
    button->AttachSkin(&g_skin103, style);
    // The skinned buttons have no size hint of their own: the layout gets a fixed size.
    button->setFixedSize(width, QZPushButton::kHeight);
    return button;
}

void AddButtonRow(QBoxLayout* layout, std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    // The stretch ahead of the buttons takes the spare width and pushes them right.
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    // The layout takes ownership of the row here.
    layout->addLayout(row);
}
