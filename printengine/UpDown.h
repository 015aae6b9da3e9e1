// A pair of arrow buttons that step the number in a text box between a minimum and a
// maximum, one at a time.
#pragma once

#include "LantraGlobal.h"

#include <QWidget>

class QLineEdit;

namespace lantra {

class LANTRA_EXPORT UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit *buddy, QWidget *parent = nullptr);
    int Min() const { return m_min; }
    void setMin(int v) { m_min = v; }
    int Max() const { return m_max; }
    void setMax(int v) { m_max = v; }
    void stepUp();
    void stepDown();

signals:
    // The box was stepped to a new number.
    void changed();

private:
    void step(int delta);
    QLineEdit *m_buddy;
    int m_min = 0;
    int m_max = 100;
};

} // namespace lantra
