#include "panoramapage.h"

#include "settings.h"

#include <QKeyEvent>
#include <QPainter>

CPanoramaPage::CPanoramaPage(const QString& pageName, QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("パノラマ写真作成 ") + pageName);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 40;
    m_background.bandHeight = 38;
    m_background.title = QStringLiteral("パノラマ写真作成  ") + pageName;
}

void CPanoramaPage::RunNextPage(CPanoramaPage& next)
{
    next.m_pPrev = this;
    const int result = next.DoModal();
    if (result == 1 || result == 2) {
        if (result == 1)
            m_szOutPath = next.m_szOutPath;
        // Hidden while the later page ran: a hidden dialog's done() would not end its modal loop.
        setWindowOpacity(0);
        QWidget::setVisible(true);
        done(result);
        return;
    }
    // Back: this page again, where the later page was.
    setGeometry(next.geometry());
    show();
}

void CPanoramaPage::GoBack()
{
    if (m_pPrev) {
        m_pPrev->setGeometry(geometry());
        m_pPrev->show();
    }
    done(kBack);
}

void CPanoramaPage::HidePreviousPage()
{
    if (m_pPrev)
        m_pPrev->QWidget::setVisible(false); // not QDialog::hide(), which would end its modal loop
}

void CPanoramaPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}

void CPanoramaPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc do nothing: only the page's buttons move the maker on or cancel it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
