#pragma once
// Keeps registered controls at fixed distances from the parent's edges, or from a reference control's
// edges, when the parent is resized.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

// Anchor flags: distance kept from the parent's edge ...
constexpr int ANCHOR_LEFT = 0x01;
constexpr int ANCHOR_TOP = 0x02;
constexpr int ANCHOR_RIGHT = 0x04;
constexpr int ANCHOR_BOTTOM = 0x08;
// ... or from the reference control: left from its right edge, top from its bottom, right to its left,
// bottom to its top.
constexpr int ANCHOR_REF_LEFT = 0x10;
constexpr int ANCHOR_REF_TOP = 0x20;
constexpr int ANCHOR_REF_RIGHT = 0x40;
constexpr int ANCHOR_REF_BOTTOM = 0x80;

class QZAnchorLayout
{
public:
    struct Entry
    {
        QPointer<QWidget> control;
        QPointer<QWidget> reference;
        int flags = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    QZAnchorLayout() = default;
    virtual ~QZAnchorLayout() = default;

    // Remembers the parent and its current client rectangle; call before AddControl.
    void SetParentWnd(QWidget* parent);
    // Registers a control with its anchor flags; 0 when it is registered already or no parent is set.
    int AddControl(QWidget* control, int flags, QWidget* reference = nullptr);
    int FindControl(const QWidget* control) const;
    // Moves every registered control by its anchors after the parent changed size.
    void Relayout(bool repaint);

    int GetCount() const { return int(m_entries.size()); }
    // The entry at `index`; null outside the registered range.
    Entry* GetEntry(int index)
    {
        return index >= 0 && index < GetCount() ? m_entries[size_t(index)].get() : nullptr;
    }
    Entry* FindEntry(const QWidget* control);
    // Measures one entry's distances again from where its control is now; 0 without a parent (or entry).
    int UpdateControl(int index);
    void UpdateAnchors();

    QRect m_rcParent;
    QPointer<QWidget> m_pParent;

private:
    void Measure(Entry& entry, const QRect& parentRect) const;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
