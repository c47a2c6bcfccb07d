/*
 * Draws list rows as an optional picture followed by text, in colours taken from the list box.
 * AddItem stores the picture's index in the item under a private role, and the delegate reads it
 * back when painting and looks it up in the box's image list. The delegate keeps a pointer to the
 * box and reads its public fields on each call, so changed colours show at the next repaint.
 */
#include "qziconlistbox.h"

#include "kitpaint.h"

#include <QIcon>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kIconRole = Qt::UserRole + 1;

class IconItemDelegate : public QStyledItemDelegate
{
public:
    explicit IconItemDelegate(QZIconListBox* box) : QStyledItemDelegate(box), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A height of 0 or less falls back to the font height. The result does not depend on the
        // item, which the uniform item sizes set in the constructor rely on.
        const int height = m_box->m_nItemHeight > 0 ? m_box->m_nItemHeight : option.fontMetrics.height();
        Q_UNUSED(index);
        return QSize(m_box->viewport()->width(), height);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const bool enabled = (index.flags() & Qt::ItemIsEnabled) && m_box->isEnabled();
        // A focused row is coloured as selected even when it is not.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        painter->fillRect(r, ColorFromRef(selected ? m_box->m_clrSel : m_box->m_clrBack));
        const QString text = index.data(Qt::DisplayRole).toString();
        // An item that never had this role set reads as 0, which is the first picture rather than
        // none.
        const int icon = index.data(kIconRole).toInt();
        int x = r.x() + 3;
        const QList<QPixmap>* images = m_box->m_pImageList;
        // A negative index, a null list or an index past its end leaves x at the 3-pixel margin,
        // so the text takes the picture's place.
        if (icon >= 0 && images && icon < images->size()) {
            const QPixmap& pixmap = images->at(icon);
            const QPixmap shown = enabled ? pixmap : QIcon(pixmap).pixmap(pixmap.size(), QIcon::Disabled);
            painter->drawPixmap(x, r.y() + (r.height() - pixmap.height()) / 2, shown);
            // With a 16-pixel picture in a row starting at 0, the picture covers 3 to 18 and the
            // text starts at 22.
            x = r.x() + pixmap.width() + 6;
        }
        const int th = painter->fontMetrics().height();
        // Centres one line of text: a row 20 high with a font height of 14 starts the text 3
        // pixels down.
        const int y = r.y() + r.height() / 2 - th / 2;
        const QRect textRect(x, y, r.x() + r.width() - x, r.y() + r.height() - y);
        if (!enabled) {
            KitPaint::DrawDisabledText(*painter, textRect, Qt::TextShowMnemonic, text);
        } else {
            painter->setPen(ColorFromRef(selected ? m_box->m_clrSelText : m_box->m_clrText));
            painter->drawText(textRect, Qt::TextShowMnemonic, text);
        }
        if ((option.state & QStyle::State_HasFocus) && selected)
            KitPaint::DrawFocusRect(*painter, r);
        painter->restore();
    }

private:
    QZIconListBox* m_box;
};

} // namespace

QZIconListBox::QZIconListBox(QWidget* parent) : QListWidget(parent)
{
    // The view does not take ownership of a delegate; the box is passed as its parent so that it
    // is deleted with the box.
    setItemDelegate(new IconItemDelegate(this));
    setUniformItemSizes(true);
}

int QZIconListBox::AddItem(const QString& text, int icon)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kIconRole, icon);
    addItem(item);
    return count() - 1;
}

int QZIconListBox::GetItemIcon(int index) const
{
    const QListWidgetItem* it = item(index);
    // An index outside the list also gives -1, so callers cannot tell it from an item stored with
    // -1.
    return it ? it->data(kIconRole).toInt() : -1;
}

void QZIconListBox::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class opens its own on the same
        // viewport. The fill also colours the area below the last item, which no delegate call
        // reaches.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), ColorFromRef(m_clrBack));
    }
    QListWidget::paintEvent(event);
}
