#include "dmd_InputDataModule.h"

#include "fun_BillSave.h"

QPointer<TDMinput> DMinput;

TDMinput::TDMinput(QObject *owner) : QObject(owner)
{
    DMinput = this;
}

mv::Connection &TDMinput::ADSinput() const
{
    return MainConnection();
}
