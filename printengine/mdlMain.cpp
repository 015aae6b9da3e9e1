#include "mdlMain.h"

#include "Database.h"

#include <QRegularExpression>

namespace lantra {

LibraryState &Library()
{
    thread_local LibraryState state;
    return state;
}

mv::Connection &SchemeConnection()
{
    mv::Connection *conn = Library().conn;
    if (!conn || !conn->isOpen())
        throw mv::DbError(QStringLiteral("打印方案的数据库连接没有设置"));
    return *conn;
}

QString checkedTableName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw EngineError(errDatabase, QStringLiteral("表名“%1”无效").arg(name));
    return name;
}

} // namespace lantra
