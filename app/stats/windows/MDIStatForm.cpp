#include "MDIStatForm.h"

#include "fun_WindowOpeners.h"

namespace {

struct TStatOpener {
    const char *name;
    WindowOpener open;
};

// One row a statistics command.
const TStatOpener kStatOpeners[] = {
    {nullptr, {}},
};

} // namespace

void RegisterStatWindows()
{
    for (const TStatOpener &o : kStatOpeners)
        if (o.name)
            RegisterWindowOpener(QString::fromLatin1(o.name), o.open);
}
