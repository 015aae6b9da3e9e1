// The bill data module: the connection on which the browse windows step through the stored
// bills of the four kinds. Every browse window creates one when it is created and owns it, so
// it goes with the window; DMinput names the newest one still alive.
#pragma once

#include <QObject>
#include <QPointer>

namespace mv {
class Connection;
}

class TDMinput : public QObject {
public:
    explicit TDMinput(QObject *owner);
    // The connection the navigation statements run on (the bill routines' connection).
    mv::Connection &ADSinput() const;
};

extern QPointer<TDMinput> DMinput;
