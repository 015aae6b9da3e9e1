#include "mdlMain.h"

#include <QRegularExpression>

namespace lantra {

LibraryState &Library()
{
    thread_local LibraryState state;
    return state;
}

QString checkedTableName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw EngineError(errDatabase, QStringLiteral("表名“%1”无效").arg(name));
    return name;
}

} // namespace lantra
