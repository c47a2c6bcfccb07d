// Gallery of the common controls: the colour button in its states and the dialog splitter with and without
// its close button, rendered to build/gallery/common.png for a person to look at.

#include "qzcolorbutton.h"
#include "qzdlgsplitter.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

// The controls are grabbed one by one and painted onto a single image. Apart from the pressed look
// and the saving, nothing is checked here; the picture is judged by eye.
TEST(Gallery, CommonControls)
{
    QWidget host;
    host.resize(600, 300);
    host.show();
    QImage img(QSize(520, 220), QImage::Format_RGB32);
    img.fill(QColor(0xF9, 0xE8, 0xD3));
    QPainter sheet(&img);
    sheet.drawText(QPoint(10, 16), QStringLiteral("QZColorButton normal / pressed"));
    QZColorButton color(&host);
    color.setGeometry(0, 0, 60, 22);
    color.SetColor(0x2060E0);
    sheet.drawPixmap(10, 24, color.grab());
    // Sets the pressed state without a mouse event, so PressedLook has to hold without a pointer
    // over the button.
    color.setDown(true);
    sheet.drawPixmap(80, 24, color.grab());
    EXPECT_TRUE(color.PressedLook());

    QWidget dialog(&host);
    dialog.setGeometry(0, 0, 240, 160);
    QWidget left(&dialog), right(&dialog);
    left.setGeometry(0, 0, 100, 160);
    right.setGeometry(110, 0, 130, 160);
    QZDlgSplitter plain(&dialog), closable(&dialog);
    // The same colour as the sheet's background, written with red in the lowest byte: F9, E8, D3
    // becomes 0xD3E8F9.
    plain.m_clrBar = 0xD3E8F9;
    plain.SetWindow(&dialog, &left, &right, nullptr, nullptr, 0, 0, 0, 0, true);
    sheet.drawText(QPoint(10, 70), QStringLiteral("QZDlgSplitter plain / with close button / horizontal"));
    sheet.drawPixmap(20, 78, plain.grab());
    closable.m_clrBar = 0xD3E8F9;
    closable.SetClose(true);
    closable.SetWindow(&dialog, &left, &right, nullptr, nullptr, 0, 0, 0, 0, true);
    sheet.drawPixmap(60, 78, closable.grab());
    QZDlgSplitter across(&dialog);
    across.m_bVertical = 0;
    across.m_clrBar = 0xD3E8F9;
    across.SetClose(true);
    // With no neighbours given, the bar is placed from the dialog's own edges; 40 is the top
    // offset.
    across.SetWindow(&dialog, nullptr, nullptr, nullptr, nullptr, 0, 0, 40, 0, true);
    sheet.drawPixmap(120, 100, across.grab());
    // Painting has to end before the image is saved.
    sheet.end();
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("../gallery"));
    // Saving fails when the folder could not be made, so mkpath's result needs no check of its
    // own.
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("../gallery/common.png"))));
}
