#pragma once
// A tool button that opens a popup menu and can show the chosen item as its caption. The command number
// of a menu item is its action's data(); the chosen command is forwarded to the button's parent.

#include "qztoolbutton.h"

#include <QPointer>

class QMenu;

class QZMenuButton : public QZToolButton
{
    Q_OBJECT
public:
    explicit QZMenuButton(QWidget* parent = nullptr);

    bool Create(QMenu* menu, const QString& caption, const QRect& rect, QWidget* parent, int id);
    void SetCurItem(int pos);
    // A chosen menu command: marks its item as current, repaints and forwards the command to the parent.
    void OnCommand(int id);
    // The caption shown: the current menu item's text or the button's own.
    QString CaptionText() const;

    void DrawItem(QPainter& dc, const QRect& item, unsigned state) override;

    QPointer<QMenu> m_pMenu;
    int m_nCurItem = 0;
    BOOL m_bMenuCaption = 0;
    BOOL m_bDropMark = 0;

protected:
    void OnLButtonDown(unsigned flags, QPoint pt) override;

private:
    bool m_bMenuOpen = false;
};
