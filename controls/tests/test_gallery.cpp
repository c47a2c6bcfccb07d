// The gallery: every control in each of its states, rendered offscreen to PNG files in build/gallery/
// for a person to look at; the checks here are the sizes and placements that hold without pixel-exact
// pictures.

#include "cbackwnd.h"
#include "kitpaint.h"
#include "kittest.h"
#include "qzcheckbutton.h"
#include "qzframedlg.h"
#include "qzgroupframe.h"
#include "qziconbutton.h"
#include "qziconlistbox.h"
#include "qzmenubarstyle.h"
#include "qzmenubutton.h"
#include "qzoptionbutton.h"
#include "qzprogressctrl.h"
#include "qzpushbutton.h"
#include "qzsizegrip.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "qzsplitter.h"
#include "qztabctrl.h"
#include "qztoolbutton.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// Renders `w` into the sheet at `at` with the cursor (for hover looks) where asked.
void Shot(QPainter& sheet, QWidget* w, QPoint at, bool hover = false)
{
    // Each shot places the cursor again, so a hover asked for in one shot does not carry over into
    // the next. For a button of 110 by 26 the hover point is (55, 13), its middle; without hover
    // the cursor is sent far off to the top left.
    QCursor::setPos(hover ? w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2)) : QPoint(-1000, -1000));
    // grab() paints the widget and its children into a pixmap of their own and leaves out siblings
    // lying over it. That is why controls can all sit at the host's origin and overlap there: only
    // `at` decides where each one lands on the sheet.
    sheet.drawPixmap(at, w->grab());
}

// The caller paints on the returned image and has to end its painter before saving. The format has
// no alpha channel, so transparent parts of a grabbed control show this fill colour behind them.
QImage Sheet(QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(ColorFromRef(0xF9E8D3));
    return img;
}

} // namespace

// Each row of the sheet is one live control that is put through its states and grabbed after each
// change. The columns start at x = 140 and are 150 apart, so the fifth starts at 740 and a control
// of 110 ends at 850, inside the 900 wide sheet.
TEST(Gallery, Buttons)
{
    // Comes before the first Create, since the controls below are handed pointers to the shared
    // g_skin objects.
    LoadSkinBitmaps();
    QWidget host;
    host.resize(900, 760);
    host.show();
    // Qt gives keyboard focus only to widgets in the active window, so without this the setFocus
    // calls below would not produce the focused look.
    QApplication::setActiveWindow(&host);
    // A small stand-in icon so that the icon placement shows.
    QPixmap icon(16, 16);
    // A new QPixmap has undefined content, so it must be cleared before only part of it is
    // painted.
    icon.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the pixmap is copied into the buttons.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x3A, 0x80, 0xD8));
        p.setPen(QColor(0x20, 0x50, 0x90));
        // The half-pixel offsets keep the antialiased outline sharp: the pen is one pixel wide and
        // centred on the edge, so an edge at x = 2.5 covers exactly the pixel column from 2 to 3,
        // and the right one at 13.5 the column from 13 to 14.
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
        // The button is a local of the loop body, so each look starts from a fresh control, and
        // the old one is destroyed and leaves the host before the next is made.
        QZPushButton b;
        b.Create(&g_skin103, QStringLiteral("取込(&I)"), 0, QRect(0, 0, 110, 26), &host, 1);
        b.SetBkColor(0xD3E8F9);
        b.SetSkinStyle(look);
        sheet.drawText(QPoint(10, 40 + 34 * look), QStringLiteral("push %1").arg(look));
        for (int s = 0; s < 5; ++s) {
            // Every pass sets down, enabled and focus anew from the column number, so no state is
            // left over from the column before. Column 1 differs from column 0 only by the hover
            // flag given to Shot.
            b.setDown(s == 2);
            b.setEnabled(s != 4);
            if (s == 3)
                b.setFocus();
            else
                b.clearFocus();
            Shot(sheet, &b, QPoint(140 + 150 * s, 24 + 34 * look), s == 1);
        }
        // Neither the look nor any of the five states may change the height that was given to
        // Create.
        EXPECT_EQ(b.height(), 26);
    }
    // Icon buttons.
    for (int look = 0; look < 5; ++look) {
        QZIconButton b;
        // The 10 by 10 rectangle does not decide the size of an icon button: the check below
        // expects 24 by 24 for every look.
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
            // The pressed column also gets the cursor, as a button held down with the mouse has
            // the cursor over it. The push buttons above are shown pressed without it.
            Shot(sheet, &b, QPoint(140 + 150 * s, 202 + 30 * look), s == 1 || s == 2);
        }
    }
    // Check and option boxes: unchecked, checked, focused, disabled unchecked, disabled checked.
    const char* const boxStates[] = {"unchecked", "checked", "focused", "disabled", "disabled+checked"};
    for (int i = 0; i < 5; ++i)
        sheet.drawText(QPoint(140 + 150 * i, 366), QString::fromLatin1(boxStates[i]));
    // The boxes are shown in looks 0 to 3, one fewer than the buttons. Each look takes 46 pixels:
    // the check box at the top and the option box 22 lower, which leaves a gap of 2 between boxes
    // 20 high.
    for (int look = 0; look < 4; ++look) {
        QZCheckButton check;
        QZOptionButton option;
        check.Create(&g_skin107, QStringLiteral("チェック"), 0, QRect(0, 0, 110, 20), &host, 3);
        option.Create(&g_skin107, QStringLiteral("オプション"), 0, QRect(0, 0, 110, 20), &host, 4);
        // The list type is spelled out because the two pointers have different types; a bare
        // braced list would not compile here.
        for (QZButton* b : std::initializer_list<QZButton*>{&check, &option}) {
            b->SetBkColor(0xD3E8F9);
            b->SetSkinStyle(look);
        }
        sheet.drawText(QPoint(10, 390 + 46 * look), QStringLiteral("boxes %1").arg(look));
        for (int s = 0; s < 5; ++s) {
            // Columns 1, 2 and 4 are checked and columns 3 and 4 disabled, so the focused box in
            // column 2 is also a checked one.
            const bool checked = s == 1 || s == 2 || s == 4;
            check.SetCheck(checked);
            option.SetCheck(checked);
            check.setEnabled(s < 3);
            option.setEnabled(s < 3);
            // Only one widget can have the focus at a time, so the check box must be grabbed
            // before the option box takes the focus from it.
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
        // Only kind 1 gets the icon, so the sheet shows tool buttons both with text alone and with
        // an icon beside it.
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
        // Text is placed by its baseline, 18 pixels below the top of the row it names: row 562 has
        // its caption at 580, row 662 at 680.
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
            // The two buttons go to separate blocks of rows, 100 pixels apart. Three rows of 30
            // fit in between, and the last menu button ends at 662 + 60 + 24 = 746, above the
            // sheet's lower edge at 760.
            Shot(sheet, &tool, QPoint(140 + 150 * s, 562 + 30 * kind), s == 1 || s == 2);
            Shot(sheet, &menuButton, QPoint(140 + 150 * s, 662 + 30 * kind), s == 1 || s == 2);
        }
    }
    // The painter has to let go of the image before it is saved.
    sheet.end();
    ASSERT_TRUE(img.save(GalleryDir() + QStringLiteral("buttons.png")));
}

namespace {

QPixmap StandInIcon(QColor color)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    // darker(150) divides the brightness by 1.5, so the outline follows whatever fill colour the
    // caller picks.
    p.setPen(color.darker(150));
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 2, 2);
    return icon;
}

// `y` is the baseline of the text, not its top, so callers leave some pixels between it and the
// control below: 16 for a caption over controls at 24.
void Caption(QPainter& sheet, int x, int y, const QString& text)
{
    sheet.setPen(Qt::black);
    sheet.drawText(QPoint(x, y), text);
}

} // namespace

// The host only serves as parent and active window. Its size does not matter to the picture, since
// each control is grabbed by itself and the sheet has its own size, 900 by 560.
TEST(Gallery, PanesAndLayoutHelpers)
{
    LoadSkinBitmaps();
    QWidget host;
    host.resize(900, 700);
    host.show();
    QApplication::setActiveWindow(&host);
    QImage img = Sheet(QSize(900, 560));
    QPainter sheet(&img);

    // Back windows: solid default colour, gradient with bands.
    CBackWnd solid, gradient;
    // The solid window gets no colours from the test, so the picture shows the ones the class
    // starts with.
    solid.Create(QRect(0, 0, 120, 80), &host, 1);
    gradient.Create(QRect(0, 0, 120, 80), &host, 2);
    gradient.m_bGradient = 1;
    gradient.m_clrTop = 0xD3E8F9;
    gradient.m_clrBottom = 0x92A6DB;
    gradient.m_nTopBand = 30;
    Caption(sheet, 10, 16, QStringLiteral("CBackWnd solid / gradient"));
    Shot(sheet, &solid, QPoint(10, 24));
    Shot(sheet, &gradient, QPoint(140, 24));

    // Framed panes: skins 102 and 105, and the plain round rectangle.
    QZFrameDlg skinned(1), orange(2), plain(3);
    for (QZFrameDlg* pane : {&skinned, &orange, &plain}) {
        pane->m_clrBack = 0xD3E8F9;
        pane->m_clrFace = 0xF4FAFF;
    }
    skinned.CreateSkinned(&g_skin102, 0, QRect(0, 0, 160, 80), &host, 3);
    orange.CreateSkinned(&g_skin105, 0, QRect(0, 0, 160, 80), &host, 4);
    plain.m_clrFrame = 0x727F9C;
    plain.CreatePlain(0, QRect(0, 0, 160, 80), &host, 5);
    // The test sets no radius, so 11 is what a plain pane has without being told.
    EXPECT_EQ(plain.m_nRadius, 11);
    Caption(sheet, 280, 16, QStringLiteral("QZFrameDlg skin 102 / skin 105 / plain"));
    Shot(sheet, &skinned, QPoint(280, 24));
    Shot(sheet, &orange, QPoint(450, 24));
    Shot(sheet, &plain, QPoint(620, 24));

    // Group frame with controls lying on it, and the size grip.
    QWidget dialog(&host);
    dialog.setGeometry(0, 0, 260, 130);
    dialog.setAutoFillBackground(true);
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, ColorFromRef(0xD3E8F9));
    dialog.setPalette(palette);
    QZGroupFrame frame(&dialog);
    frame.setGeometry(8, 8, 230, 100);
    frame.SetBkColor(0xD3E8F9);
    frame.SetFrameColor(0x003965);
    frame.SetGradient(true, 20, 20);
    frame.SetFillColor(0xFFFFFF);
    frame.SetFillColor2(0x98D7FF);
    QZPushButton onFrame(&dialog);
    onFrame.Create(&g_skin103, QStringLiteral("追加"), 0, QRect(20, 40, 90, 26), &dialog, 6);
    // The button's surroundings are given the frame's fill colour, not the dialog's, because the
    // button lies inside the frame: it covers 20 to 110 by 40 to 66, the frame 8 to 238 by 8 to
    // 108.
    onFrame.SetBkColor(0xFFFFFF);
    // Puts the frame at the bottom of its siblings; above the button it would paint over it.
    frame.lower();
    QZSizeGrip grip;
    grip.m_clrBack = 0xD3E8F9;
    grip.Create(&dialog, 7);
    Caption(sheet, 10, 128, QStringLiteral("QZGroupFrame (gradient) with a button, QZSizeGrip"));
    Shot(sheet, &dialog, QPoint(10, 136));

    // Progress bars: each bar row at several positions, with the percentage.
    Caption(sheet, 300, 128, QStringLiteral("QZProgressCtrl rows 0-4 at 0 / 25 / 60 / 100 %"));
    for (int row = 0; row < 5; ++row) {
        QZProgressCtrl bar;
        bar.m_clrBack = 0xD3E8F9;
        bar.Create(&g_skin106, 0, QRect(0, 0, 130, 14), &host, 8);
        bar.AttachSkin(&g_skin106, row);
        bar.ShowPercent(true);
        // With a range of 0 to 100 each position is also the percentage to be shown, so position
        // 25 should read as 25 %.
        bar.SetRange32(0, 100);
        const int positions[] = {0, 25, 60, 100};
        for (int i = 0; i < 4; ++i) {
            bar.SetPos(positions[i]);
            Shot(sheet, &bar, QPoint(300 + 140 * i, 136 + 20 * row));
        }
    }

    // Sliders: thumb rows, pressed, disabled, focused.
    Caption(sheet, 10, 290, QStringLiteral("QZSliderCtrl rows 0-4; pressed; disabled; focused"));
    for (int row = 0; row < 5; ++row) {
        QZSliderCtrl slider;
        slider.m_clrBack = 0xD3E8F9;
        slider.Create(&g_skin104, 0, QRect(0, 0, 140, 0), &host, 9);
        slider.setRange(0, 6);
        // Gives the values 1 to 5 in a range of 0 to 6, so the thumb stands elsewhere in each
        // row's picture and never at an end of the track.
        slider.setValue(row + 1);
        slider.SetThumbRow(row);
        Shot(sheet, &slider, QPoint(10 + 150 * row, 298));
        // The extra states are shown for thumb row 0 only. Each is undone before the next: the
        // thumb is released before the slider is disabled, and the slider is enabled again before
        // setFocus, because a disabled widget cannot take the focus.
        if (row == 0) {
            slider.setSliderDown(true);
            Shot(sheet, &slider, QPoint(10, 326));
            slider.setSliderDown(false);
            slider.setEnabled(false);
            Shot(sheet, &slider, QPoint(160, 326));
            slider.setEnabled(true);
            slider.setFocus();
            Shot(sheet, &slider, QPoint(310, 326));
        }
    }

    // Tabs: the current one, the drop highlight, images.
    QZTabCtrl tabs;
    tabs.Create(0, QRect(0, 0, 420, 40), &host, 10);
    tabs.m_clrBack = 0xC2E6FF;
    tabs.SetTabFont(QStringLiteral("MS UI Gothic"), 10, false);
    tabs.m_imageList = {StandInIcon(QColor(0x3A, 0x80, 0xD8)), StandInIcon(QColor(0x4E, 0xA8, 0x2E))};
    tabs.SetItemSize(QSize(10, 20));
    // The last argument is an index into m_imageList, which holds entries 0 and 1. The last two
    // tabs pass -1 and so show how a tab without an image looks.
    tabs.InsertItem(0, QStringLiteral("整理済み"), 0);
    tabs.InsertItem(1, QStringLiteral("未整理"), 1);
    tabs.InsertItem(2, QStringLiteral("検索結果"), -1);
    tabs.InsertItem(3, QStringLiteral("その他"), -1);
    tabs.setCurrentIndex(1);
    // The highlighted tab is a different one from the current tab, so both looks can be seen in
    // one picture.
    tabs.m_nDropHighlight = 3;
    Caption(sheet, 10, 370, QStringLiteral("QZTabCtrl: current tab 1, drop highlight on tab 3"));
    Shot(sheet, &tabs, QPoint(10, 378));
    // Tab 2 is neither current nor highlighted, so the hit test has to go by the position alone.
    EXPECT_EQ(tabs.HitTest(tabs.tabRect(2).center()), 2);

    // Splitter with two back windows, and the icon list box.
    QZSplitter splitter(Qt::Horizontal, &host);
    splitter.setGeometry(0, 0, 300, 120);
    splitter.SetBarColor(0xC2E6FF, 1, false);
    // Declared after the splitter so that they are destroyed before it; a parent that went first
    // would try to delete children that live on the stack.
    CBackWnd leftPane, rightPane;
    leftPane.Create(QRect(), &splitter, 11);
    rightPane.Create(QRect(), &splitter, 12);
    rightPane.m_clrTop = 0xFFFFFF;
    // 120 + 174 = 294 of the 300 pixels, which leaves 6 for the bar. QSplitter spreads any
    // difference over the panes in proportion.
    splitter.setSizes({120, 174});
    Caption(sheet, 10, 440, QStringLiteral("QZSplitter (flat bar, grip dots)"));
    Shot(sheet, &splitter, QPoint(10, 448));

    QZIconListBox list(&host);
    list.setGeometry(0, 0, 180, 100);
    const QList<QPixmap> images{StandInIcon(QColor(0x3A, 0x80, 0xD8)), StandInIcon(QColor(0xD8, 0x50, 0x40))};
    list.SetImageList(&images);
    // Three items of 20 pixels take 60 of the list's 100, so all of them are in the picture
    // without scrolling.
    list.m_nItemHeight = 20;
    list.AddItem(QStringLiteral("工事写真"), 0);
    list.AddItem(QStringLiteral("参考図"), 1);
    list.AddItem(QStringLiteral("アイコンなし"), -1);
    list.setCurrentRow(1);
    Caption(sheet, 330, 440, QStringLiteral("QZIconListBox"));
    Shot(sheet, &list, QPoint(330, 448));

    // The menu bar with the program's menu-bar style.
    QMenuBar bar(&host);
    QZMenuBarStyle style;
    bar.setStyle(&style);
    bar.addMenu(QStringLiteral("ファイル(&F)"));
    bar.addMenu(QStringLiteral("編集(&E)"));
    bar.addMenu(QStringLiteral("表示(&V)"));
    // The height is asked for only after the style and the menus are in place, since the size hint
    // depends on both.
    bar.setGeometry(0, 0, 300, bar.sizeHint().height());
    Caption(sheet, 540, 440, QStringLiteral("menu bar"));
    Shot(sheet, &bar, QPoint(540, 448));
    sheet.end();
    ASSERT_TRUE(img.save(GalleryDir() + QStringLiteral("panes.png")));
}
