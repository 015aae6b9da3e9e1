// mvregtool write <key> <name> <text> | writeint <key> <name> <n> | read <key> <name>
#include "Registry.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments();
    // The program's own name counts as an argument, so read needs four.
    if (a.size() < 4)
        return 2;
    mv::Registry reg;
    if (a[1] == "read") {
        if (!reg.openKey(a[2], false))
            return 1;
        // No newline is added, so the output is just the text readString gave.
        std::printf("%s", reg.readString(a[3]).toUtf8().constData());
        return 0;
    }
    // A key that cannot be opened exits with 2 here, but with 1 for read.
    if (a.size() < 5 || !reg.openKey(a[2], true))
        return 2;
    if (a[1] == "write")
        return reg.writeString(a[3], a[4]) ? 0 : 1;
    if (a[1] == "writeint")
        return reg.writeInteger(a[3], a[4].toInt()) ? 0 : 1;
    return 2;
}
