/*
 * Shows a rendered page image at its own pixel size and turns left-button presses and releases
 * into signals.
 */
#include "PagePicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace lantra {

PagePicture::PagePicture(QWidget *parent) : QWidget(parent)
{
    // Qt no longer erases the background, so paintEvent has to cover the widget itself, with white
    // while there is no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void PagePicture::setSizeTwips(double width, double height)
{
    // Differences up to half a twip count as the same size and keep the drawn page; a null image
    // is remade at any size.
    if (std::fabs(width - m_target.widthTwips()) > 0.5 || std::fabs(height - m_target.heightTwips()) > 0.5 || m_target.image().isNull())
        m_target.setSizeTwips(width, height);
    resize(m_target.image().size());
}

void PagePicture::clear()
{
    m_target.clear();
    update();
}

void PagePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_target.image().isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, m_target.image());
}

void PagePicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit pressed(event->position().x() * DrawTarget::kScreenTwipsPerPixel, event->position().y() * DrawTarget::kScreenTwipsPerPixel);
}

void PagePicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    // A release outside the picture gives no click, though pressed was already sent.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace lantra
