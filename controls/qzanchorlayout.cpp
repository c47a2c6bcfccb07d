/*
 * Remembers how far each registered control sits from its parent's edges, or from a reference
 * control's edges, and turns those distances back into positions when Relayout runs. SetParentWnd
 * has to come first, because AddControl measures against the rectangle stored there, while
 * Relayout and UpdateControl read the parent's present one. Measure and Relayout are inverses and
 * must choose the same edge for the same flag.
 */
#include "qzanchorlayout.h"

namespace {

// Edges with exclusive right and bottom, as the distances are measured.
struct Edges
{
    int l, t, r, b;
};

// QRect::right() is x + width - 1, so the edges are summed here instead: x 10 and width 100 give r
// = 110, and differences of edges are plain gaps and sizes.
Edges EdgesOf(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

} // namespace

void QZAnchorLayout::SetParentWnd(QWidget* parent)
{
    m_pParent = parent;
    m_rcParent = parent ? parent->rect() : QRect();
}

// Fills all four distances whatever the flags are; a reference flag only changes the edge measured
// from. Right and bottom count inwards: in a parent 400 wide, a control ending at 380 gets right =
// 20.
void QZAnchorLayout::Measure(Entry& entry, const QRect& parentRect) const
{
    const Edges c = EdgesOf(entry.control->geometry());
    const Edges p = EdgesOf(parentRect);
    const bool hasRef = entry.reference;
    const Edges q = hasRef ? EdgesOf(entry.reference->geometry()) : Edges{};
    entry.left = (hasRef && (entry.flags & ANCHOR_REF_LEFT)) ? c.l - q.r : c.l;
    entry.top = (hasRef && (entry.flags & ANCHOR_REF_TOP)) ? c.t - q.b : c.t;
    entry.right = ((hasRef && (entry.flags & ANCHOR_REF_RIGHT)) ? q.l : p.r) - c.r;
    entry.bottom = ((hasRef && (entry.flags & ANCHOR_REF_BOTTOM)) ? q.t : p.b) - c.b;
}

// Measures against the rectangle kept by SetParentWnd, so the control must still be placed for
// that parent size when it is added.
int QZAnchorLayout::AddControl(QWidget* control, int flags, QWidget* reference)
{
    if (!m_pParent || !control || FindControl(control) >= 0)
        return 0;
    auto entry = std::make_unique<Entry>();
    entry->control = control;
    entry->reference = reference;
    entry->flags = flags;
    Measure(*entry, m_rcParent);
    m_entries.push_back(std::move(entry));
    return 1;
}

int QZAnchorLayout::FindControl(const QWidget* control) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->control == control)
            return int(i);
    return -1;
}

QZAnchorLayout::Entry* QZAnchorLayout::FindEntry(const QWidget* control)
{
    const int index = FindControl(control);
    return index < 0 ? nullptr : m_entries[size_t(index)].get();
}

int QZAnchorLayout::UpdateControl(int index)
{
    if (!m_pParent || index < 0 || index >= GetCount())
        return 0;
    Entry& entry = *m_entries[size_t(index)];
    // A destroyed control leaves its entry in the list with a null pointer, so the other indexes
    // stay valid; the result is still 1.
    if (entry.control)
        Measure(entry, m_pParent->rect());
    return 1;
}

void QZAnchorLayout::UpdateAnchors()
{
    for (int i = 0; i < GetCount(); ++i)
        UpdateControl(i);
}

void QZAnchorLayout::Relayout(bool repaint)
{
    if (!m_pParent)
        return;
    const Edges p = EdgesOf(m_pParent->rect());
    std::vector<QWidget*> moved;
    // Runs in order of registration and reads each reference where it is now, so a reference that
    // is itself anchored has to be registered before the controls that depend on it.
    for (const auto& entry : m_entries) {
        if (!entry->control)
            continue;
        const QRect old = entry->control->geometry();
        Edges c = EdgesOf(old);
        const int w = c.r - c.l, h = c.b - c.t;
        const int f = entry->flags;
        const bool hasRef = entry->reference;
        const Edges q = hasRef ? EdgesOf(entry->reference->geometry()) : Edges{};
        if (f & ANCHOR_LEFT)
            c.l = entry->left;
        if (f & ANCHOR_TOP)
            c.t = entry->top;
        if (f & ANCHOR_RIGHT)
            c.r = p.r - entry->right;
        if (f & ANCHOR_BOTTOM)
            c.b = p.b - entry->bottom;
        // Applied after the parent anchors, so the reference wins when both flags are set for one
        // edge, as in Measure.
        if (hasRef && (f & ANCHOR_REF_LEFT))
            c.l = q.r + entry->left;
        if (hasRef && (f & ANCHOR_REF_TOP))
            c.t = q.b + entry->top;
        if (hasRef && (f & ANCHOR_REF_RIGHT))
            c.r = q.l - entry->right;
        if (hasRef && (f & ANCHOR_REF_BOTTOM))
            c.b = q.t - entry->bottom;
        const bool top = f & (ANCHOR_TOP | ANCHOR_REF_TOP);
        const bool bottom = f & (ANCHOR_BOTTOM | ANCHOR_REF_BOTTOM);
        const bool left = f & (ANCHOR_LEFT | ANCHOR_REF_LEFT);
        const bool right = f & (ANCHOR_RIGHT | ANCHOR_REF_RIGHT);
        // An anchor on one side moves the control and keeps its size; anchors on both sides
        // stretch it. Width 80 anchored right only, with c.r now 480, gives c.l = 400.
        if (bottom && !top)
            c.t = c.b - h;
        if (top && !bottom)
            c.b = c.t + h;
        if (right && !left)
            c.l = c.r - w;
        if (left && !right)
            c.r = c.l + w;
        const QRect now(c.l, c.t, c.r - c.l, c.b - c.t);
        if (now == old)
            continue;
        entry->control->setGeometry(now);
        moved.push_back(entry->control);
    }
    if (!repaint)
        return;
    m_pParent->update();
    for (QWidget* w : moved)
        w->update();
}
