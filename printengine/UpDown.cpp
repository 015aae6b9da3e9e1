/*
 * Pairs two small arrow buttons with a text box and steps its number within the limits.
 */
#include "UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace lantra {

UpDown::UpDown(QLineEdit *buddy, QWidget *parent) : QWidget(parent), m_buddy(buddy)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(16, 11);
    auto *down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(16, 11);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(down, &QToolButton::clicked, this, &UpDown::stepDown);
}

void UpDown::stepUp()
{
    step(1);
}

void UpDown::stepDown()
{
    step(-1);
}

void UpDown::step(int delta)
{
    // Boxes of millimetres show "#0.0": their number counts as its nearest whole one.
    bool ok = false;
    const double number = m_buddy->text().trimmed().toDouble(&ok);
    // Text that is no finite number gives the minimum, whichever arrow was pressed.
    int value = m_min;
    // "7.6" counts as 8, so up gives 9. The inner bound of 2e9 keeps the cast and the step within
    // int; qMax keeps the limits in order if the maximum is below the minimum.
    if (ok && std::isfinite(number))
        value = qBound(m_min, int(qBound(-2e9, std::nearbyint(number), 2e9)) + delta, qMax(m_min, m_max));
    m_buddy->setText(QString::number(value));
    // Sent even if the value stayed at its limit.
    emit changed();
}

} // namespace lantra
