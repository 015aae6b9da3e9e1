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
    // conn: the connection the window's bill routines run on; it outlives the module.
    TDMinput(QObject *owner, mv::Connection &conn);
    // The connection the navigation statements run on (the bill routines' connection).
    mv::Connection &ADSinput() const;

private:
    mv::Connection &m_conn;
};

extern QPointer<TDMinput> DMinput;
