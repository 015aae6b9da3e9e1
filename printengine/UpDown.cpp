#include "UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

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
    bool ok = false;
    int value = m_buddy->text().trimmed().toInt(&ok);
    if (!ok)
        value = m_min;
    else
        value = qBound(m_min, value + delta, qMax(m_min, m_max));
    m_buddy->setText(QString::number(value));
}

} // namespace lantra
