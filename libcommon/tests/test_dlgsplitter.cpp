// The dialog splitter: placement between neighbours, the controls that follow it, drag limits, notices.

#include "qzcommand.h"
#include "qzdlgsplitter.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void SplitterMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                   Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A 600 x 400 dialog with a header on top and a shelf and a grid below it, leaving a gap from x =
// 200 to 210 for the bar. The constructor leaves the bar unplaced, so that a test can change its
// settings before Place.
struct Dialog
{
    enum Notice
    {
        Moved,
        CloseClicked
    };
    Dialog()
    {
        dialog.resize(600, 400);
        header.setParent(&dialog);
        header.setGeometry(0, 0, 600, 40);
        shelf.setParent(&dialog);
        shelf.setGeometry(0, 44, 200, 346);
        grid.setParent(&dialog);
        grid.setGeometry(210, 44, 390, 346);
        bar.setParent(&dialog);
        SetDlgCtrlID(&bar, 1200);
        QObject::connect(&bar, &QZDlgSplitter::moved, [this](int id) { notices.push_back({id, Moved}); });
        QObject::connect(&bar, &QZDlgSplitter::closeClicked, [this](int id) {
            notices.push_back({id, CloseClicked});
        });
    }
    // The offsets 4 and 10 are kept from the header above and the dialog's bottom: top 40 + 4 =
    // 44, height 400 - 10 - 44 = 346. The shelf and the grid also limit the drag, with minimum
    // widths of 150 and 120.
    void Place()
    {
        bar.SetWindow(&dialog, &shelf, &grid, &header, nullptr, 0, 0, 4, 10, true);
        bar.AddControl(&shelf, DLGSPLIT_LEFT, 150);
        bar.AddControl(&grid, DLGSPLIT_RIGHT, 120);
    }
    // Only the difference of the two x values counts. The press is at 2 inside the bar, which
    // matches fromX = 202 while the bar stands at 200.
    void Drag(int fromX, int toX)
    {
        SplitterMouse(&bar, QEvent::MouseButtonPress, {2, 100}, Qt::LeftButton, Qt::LeftButton);
        SplitterMouse(&bar, QEvent::MouseMove, {2 + toX - fromX, 100}, Qt::NoButton, Qt::LeftButton);
        SplitterMouse(&bar, QEvent::MouseButtonRelease, {2 + toX - fromX, 100}, Qt::LeftButton, Qt::NoButton);
    }
    // Members are destroyed in reverse order, so the children go before `dialog`. Declared the
    // other way round, the dialog would delete children that are not on the heap.
    QWidget dialog, header, shelf, grid;
    QZDlgSplitter bar;
    std::vector<std::pair<int, Notice>> notices; // the bar's id and what it told
};

} // namespace

TEST(DlgSplitter, SitsBetweenItsNeighbours)
{
    Dialog d;
    d.Place();
    EXPECT_EQ(d.bar.geometry(), QRect(200, 44, 5, 346));
    // As a horizontal bar it starts at the header's lower edge, y = 40, and spans the dialog less
    // 10 on both sides: 600 - 20 = 580.
    d.bar.m_bVertical = 0;
    d.bar.SetWindow(&d.dialog, nullptr, nullptr, &d.header, &d.grid, 10, 10, 0, 0, true);
    EXPECT_EQ(d.bar.geometry(), QRect(10, 40, 580, 5));
}

TEST(DlgSplitter, DragMovesAndResizesTheControlsAndNotifies)
{
    Dialog d;
    d.Place();
    d.Drag(202, 262); // 60 to the right
    EXPECT_EQ(d.bar.geometry(), QRect(260, 44, 5, 346));
    EXPECT_EQ(d.shelf.geometry(), QRect(0, 44, 260, 346));
    // The grid's left edge moves by 60 and its right edge stays at 600, so its width falls from
    // 390 to 330. The whole drag gives a single notice.
    EXPECT_EQ(d.grid.geometry(), QRect(270, 44, 330, 346));
    ASSERT_EQ(d.notices.size(), 1u);
    EXPECT_EQ(d.notices[0], std::make_pair(1200, Dialog::Moved));
}

TEST(DlgSplitter, DragStopsAtTheLimitControlsMinimumSizes)
{
    // The pointer is held inside the limits; the bar follows it at the offset where it was grabbed (2).
    const struct
    {
        int toX;
        int barLeft;
    } cases[] = {{10, 148}, {580, 477}, {300, 300}};
    for (const auto& c : cases) {
        Dialog d;
        d.Place();
        int low = 0, high = 0;
        d.bar.DragRange(low, high);
        // The low limit is the shelf's left edge plus its minimum, 0 + 150; the high one is the
        // grid's right edge less its minimum, 600 - 120 = 480.
        EXPECT_EQ(low, 150);
        EXPECT_EQ(high, 480);
        d.Drag(202, c.toX + 2);
        // The high limit itself is excluded: a pointer sent to 582 is held at 479, and less the
        // grab offset of 2 the bar lands at 477. At the low end 150 is included, giving 148.
        EXPECT_EQ(d.bar.x(), c.barLeft) << c.toX;
        EXPECT_EQ(d.shelf.width(), c.barLeft);
    }
}

TEST(DlgSplitter, MoveOnlyControlsKeepTheirSizeAndARightPressCancels)
{
    Dialog d;
    QWidget label(&d.dialog);
    label.setGeometry(220, 10, 50, 20);
    d.Place();
    d.bar.AddControl(&label, DLGSPLIT_RIGHT | DLGSPLIT_MOVEONLY, -1);
    SplitterMouse(&d.bar, QEvent::MouseButtonPress, {2, 100}, Qt::LeftButton, Qt::LeftButton);
    SplitterMouse(&d.bar, QEvent::MouseMove, {42, 100}, Qt::NoButton, Qt::LeftButton);
    // The right press comes while the left button is still held. It ends the drag with the bar at
    // its old place and without a notice; the full drag that follows shows that a new one can
    // start.
    SplitterMouse(&d.bar, QEvent::MouseButtonPress, {42, 100}, Qt::RightButton,
                  Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(d.bar.x(), 200);
    EXPECT_TRUE(d.notices.empty());
    d.Drag(202, 242);
    EXPECT_EQ(label.geometry(), QRect(260, 10, 50, 20));
}

TEST(DlgSplitter, CloseButtonNotifiesAndItsEndStartsNoDrag)
{
    Dialog d;
    // Set before Place, since the close button widens the bar from 5 to 12 and the placement has
    // to use that width.
    d.bar.SetClose(true);
    d.Place();
    EXPECT_EQ(d.bar.width(), 12);
    auto* close = d.bar.findChild<QZDlgSplitterButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(GetDlgCtrlID(close), 4001);
    EXPECT_EQ(close->geometry(), QRect(0, 1, 12, 12));
    close->click();
    ASSERT_EQ(d.notices.size(), 1u);
    EXPECT_EQ(d.notices[0].second, Dialog::CloseClicked);
    // (5, 5) lies within the close button's rectangle, but sendEvent delivers to the bar itself,
    // so the bar has to refuse the drag on its own.
    SplitterMouse(&d.bar, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    SplitterMouse(&d.bar, QEvent::MouseButtonRelease, {60, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(d.bar.x(), 200);
}
