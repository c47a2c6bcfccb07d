/*
 * Paints a pane in one colour or a vertical gradient and reports size changes to listeners when it
 * sits in a splitter; Qt's paint and resize events are routed through OnEraseBkgnd and OnSize.
 */
#include "cbackwnd.h"

#include "drawhelpers.h"
#include "qzcommand.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>

CBackWnd::CBackWnd(QWidget* parent) : QWidget(parent)
{
    // Qt skips its own erase, so OnEraseBkgnd must cover the whole client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CBackWnd::Create(const QRect& rect, QWidget* parent, int id)
{
    // Set before the pane is placed and shown, because the resize events that follow read it in
    // OnSize.
    m_bInSplitter = qobject_cast<QSplitter*>(parent) != nullptr;
    SetDlgCtrlID(this, id);
    if (auto* splitter = qobject_cast<QSplitter*>(parent)) {
        splitter->addWidget(this);
    } else {
        setParent(parent);
        setGeometry(rect);
    }
    show();
    return true;
}

bool CBackWnd::OnEraseBkgnd(QPainter& dc)
{
    if (m_bGradient)
        FillClientGradient(&dc, rect(), m_clrTop, m_clrBottom, m_nTopBand, m_nBottomBand);
    else
        FillBackground(&dc, m_clrTop == kDefaultSkinMarker ? CLR_SKIN_DEFAULT : m_clrTop);
    return true;
}

void CBackWnd::OnSize(int type, int cx, int cy)
{
    Q_UNUSED(type);
    Q_UNUSED(cx);
    Q_UNUSED(cy);
    if (!m_bInSplitter)
        return;
    if (QWidget* splitter = parentWidget())
        emit paneSized(GetDlgCtrlID(splitter));
}

void CBackWnd::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    OnEraseBkgnd(dc);
}

void CBackWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(0, event->size().width(), event->size().height());
}
