#include "MDIStatForm.h"

#include "frm_GoodsDetailAccount.h"
#include "frm_HalfwayAndTempEstimateTickoff.h"
#include "frm_PayableDetailAccount.h"
#include "frm_PayableStat.h"
#include "fun_WindowOpeners.h"

namespace {

struct TStatOpener {
    const char *name;
    WindowOpener open;
};

// One row a statistics command.
const TStatOpener kStatOpeners[] = {
    {"OpenGoodsDetailAccountForm", OpenGoodsDetailAccountForm},
    {"OpenPayableDetailAccountForm", OpenPayableDetailAccountForm},
    {"OpenPayableStatForm", OpenPayableStatForm},
    {"OpenTickoffForm", OpenTickoffForm},
    {nullptr, {}},
};

} // namespace

void RegisterStatWindows()
{
    for (const TStatOpener &o : kStatOpeners)
        if (o.name)
            RegisterWindowOpener(QString::fromLatin1(o.name), o.open);
}
