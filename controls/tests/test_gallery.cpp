// The gallery: every control in each of its states, rendered offscreen to PNG files in build/gallery/
// for a person to look at; the checks here are the sizes and placements that hold without pixel-exact
// pictures.

#include "kitpaint.h"
#include "kittest.h"
#include "qzcheckbutton.h"
#include "qziconbutton.h"
#include "qzmenubutton.h"
#include "qzoptionbutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// Renders `w` into the sheet at `at` with the cursor (for hover looks) where asked.
void Shot(QPainter& sheet, QWidget* w, QPoint at, bool hover = false)
{
    QCursor::setPos(hover ? w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)) : QPoint(-1000, -1000));
    sheet.drawPixmap(at, w->grab());
}

QImage Sheet(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(ColorFromRef(0xF9E8D3));
    return img;
}

} // namespace

TEST(Gallery, Buttons)
{
    LoadSkinBitmaps();
    QWidget host;
    host.resize(900, 760);
    host.show();
    QApplication::setActiveWindow(&host);
    // A small stand-in icon so that the icon placement shows.
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x3A, 0x80, 0xD8));
        p.setPen(QColor(0x20, 0x50, 0x90));
        p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    }
    QImage img = Sheet(QSize(900, 760));
    QPainter sheet(&img);
    sheet.setPen(Qt::black);
    const char* const states[] = {"normal", "hover", "pressed", "focused", "disabled"};
    for (int i = 0; i < 5; ++i)
        sheet.drawText(QPoint(140 + 150 * i, 16), QString::fromLatin1(states[i]));

    // Push buttons, one row per look.
    for (int look = 0; look < 5; ++look) {
        QZPushButton b;
        b.Create(&g_skin103, QStringLiteral("取込(&I)"), 0, QRect(0, 0, 110, 26), &host, 1);
        b.SetBkColor(0xD3E8F9);
        b.SetSkinStyle(look);
        sheet.drawText(QPoint(10, 40 + 34 * look), QStringLiteral("push %1").arg(look));
        for (int s = 0; s < 5; ++s) {
            b.setDown(s == 2);
            b.setEnabled(s != 4);
            if (s == 3)
                b.setFocus();
            else
                b.clearFocus();
            Shot(sheet, &b, QPoint(140 + 150 * s, 24 + 34 * look), s == 1);
        }
        EXPECT_EQ(b.height(), 26);
    }
    // Icon buttons.
    for (int look = 0; look < 5; ++look) {
        QZIconButton b;
        b.Create(&g_skin101, QStringLiteral("icon"), QRect(0, 0, 10, 10), &host, 2);
        b.SetBkColor(0xD3E8F9);
        b.SetSkinStyle(look);
        b.m_hIcon = icon;
        b.m_szIcon = icon.size();
        EXPECT_EQ(b.size(), QSize(24, 24));
        sheet.drawText(QPoint(10, 220 + 30 * look), QStringLiteral("icon %1").arg(look));
        for (int s = 0; s < 5; ++s) {
            b.setDown(s == 2);
            b.setEnabled(s != 4);
            Shot(sheet, &b, QPoint(140 + 150 * s, 202 + 30 * look), s == 1 || s == 2);
        }
    }
    // Check and option boxes: unchecked, checked, focused, disabled unchecked, disabled checked.
    const char* const boxStates[] = {"unchecked", "checked", "focused", "disabled", "disabled+checked"};
    for (int i = 0; i < 5; ++i)
        sheet.drawText(QPoint(140 + 150 * i, 366), QString::fromLatin1(boxStates[i]));
    for (int look = 0; look < 4; ++look) {
        QZCheckButton check;
        QZOptionButton option;
        check.Create(&g_skin107, QStringLiteral("チェック"), 0, QRect(0, 0, 110, 20), &host, 3);
        option.Create(&g_skin107, QStringLiteral("オプション"), 0, QRect(0, 0, 110, 20), &host, 4);
        for (QZButton* b : std::initializer_list<QZButton*>{&check, &option}) {
            b->SetBkColor(0xD3E8F9);
            b->SetSkinStyle(look);
        }
        sheet.drawText(QPoint(10, 390 + 46 * look), QStringLiteral("boxes %1").arg(look));
        for (int s = 0; s < 5; ++s) {
            const bool checked = s == 1 || s == 2 || s == 4;
            check.SetCheck(checked);
            option.SetCheck(checked);
            check.setEnabled(s < 3);
            option.setEnabled(s < 3);
            if (s == 2) {
                check.setFocus();
                Shot(sheet, &check, QPoint(140 + 150 * s, 374 + 46 * look));
                option.setFocus();
                Shot(sheet, &option, QPoint(140 + 150 * s, 396 + 46 * look));
                continue;
            }
            check.clearFocus();
            option.clearFocus();
            Shot(sheet, &check, QPoint(140 + 150 * s, 374 + 46 * look));
            Shot(sheet, &option, QPoint(140 + 150 * s, 396 + 46 * look));
        }
    }
    // Tool and menu buttons: framed gradient, unframed with hover outline, unframed with raised edge.
    QMenu menu;
    menu.addAction(QStringLiteral("大きいサムネイル"))->setData(1);
    for (int kind = 0; kind < 3; ++kind) {
        QZToolButton tool;
        QZMenuButton menuButton;
        tool.Create(QStringLiteral("新規作成"), QRect(0, 0, 100, 26), &host, 5);
        if (kind == 1) {
            tool.m_hIcon = icon;
            tool.m_szIcon = icon.size();
        }
        menuButton.Create(&menu, QString(), QRect(0, 0, 120, 24), &host, 6);
        menuButton.m_bMenuCaption = true;
        menuButton.m_bDropMark = true;
        for (QZToolButton* b : std::initializer_list<QZToolButton*>{&tool, &menuButton}) {
            b->SetBkColor(0xD3E8F9);
            b->SetTextColor(0x333333);
            b->SetFrameColor(kind == 0 ? 0x727F9C : 0x003965);
            b->SetFramed(kind == 0);
            b->SetGradient(kind == 0);
            b->SetFillColor(0xFFFFFF);
            b->SetFillColor2(0x98D7FF);
            b->SetHoverEdge(kind == 2);
        }
        sheet.drawText(QPoint(10, 580 + 30 * kind), QStringLiteral("tool %1").arg(kind));
        sheet.drawText(QPoint(10, 680 + 30 * kind), QStringLiteral("menu %1").arg(kind));
        for (int s = 0; s < 5; ++s) {
            for (QZToolButton* b : std::initializer_list<QZToolButton*>{&tool, &menuButton}) {
                b->setDown(s == 2);
                b->setEnabled(s != 4);
                b->SetFocusRect(true);
                if (s == 3)
                    b->setFocus();
                else
                    b->clearFocus();
            }
            Shot(sheet, &tool, QPoint(140 + 150 * s, 562 + 30 * kind), s == 1 || s == 2);
            Shot(sheet, &menuButton, QPoint(140 + 150 * s, 662 + 30 * kind), s == 1 || s == 2);
        }
    }
    sheet.end();
    ASSERT_TRUE(img.save(GalleryDir() + QStringLiteral("buttons.png")));
}
