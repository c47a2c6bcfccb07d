/*
 * Paints into a white RGB32 image sized to the rectangle, then copies it out on destruction.
 */
#include "qzmemdc.h"

QZMemDC::QZMemDC(QPainter* target, const QRect& rect)
    : m_bitmap(rect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32), m_pTarget(target), m_rect(rect)
{
    m_bitmap.fill(Qt::white);
    begin(&m_bitmap);
    // Drawing happens in the target's coordinates.
    translate(-rect.topLeft());
    if (target)
        setFont(target->font());
}

QZMemDC::~QZMemDC()
{
    // m_bitmap is destroyed before the QPainter base, so painting must end here.
    end();
    if (!m_pTarget)
        return;
    const QRect area = m_rcClip.isEmpty() ? m_rect : (m_rcClip & m_rect);
    m_pTarget->drawImage(area, m_bitmap, area.translated(-m_rect.topLeft()));
}
