#pragma once
// A list box whose items show an icon from an image list before their text. An item's data is its icon
// index (negative: no icon).

#include "wintypes.h"

#include <QList>
#include <QListWidget>
#include <QPixmap>

class QZIconListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit QZIconListBox(QWidget* parent = nullptr);

    // The image list is not owned.
    void SetImageList(const QList<QPixmap>* images) { m_pImageList = images; }
    // Adds an item; returns its index.
    int AddItem(const QString& text, int icon);
    int GetItemIcon(int index) const;

    const QList<QPixmap>* m_pImageList = nullptr;
    COLORREF m_clrSel = 0xC8A078;
    COLORREF m_clrSelText = 0xFFFFFF;
    COLORREF m_clrBack = 0xFFFFFF;
    COLORREF m_clrText = 0;
    int m_nItemHeight = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};
