/*
 * Hands out the connection given at construction and publishes the newest module through DMinput,
 * a QPointer that reads null once that module is destroyed.
 */
#include "dmd_InputDataModule.h"

#include "fun_BillSave.h"

QPointer<TDMinput> DMinput;

TDMinput::TDMinput(QObject *owner, mv::Connection &conn) : QObject(owner), m_conn(conn)
{
    DMinput = this;
}

mv::Connection &TDMinput::ADSinput() const
{
    return m_conn;
}
