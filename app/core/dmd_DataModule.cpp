#include "dmd_DataModule.h"

#include <atomic>

TDM *DM = nullptr;

namespace {

QString uniqueConnectionName(const char *role)
{
    // QtSql connection names are process-wide; a data module made again (tests) must not
    // take over the names of one that is still being torn down.
    static std::atomic<int> counter{0};
    return QStringLiteral("Morvane_%1_%2").arg(QLatin1String(role)).arg(++counter);
}

} // namespace

TDM::TDM() : g_conn(uniqueConnectionName("main")), g_ads(&g_conn), conn_Account(uniqueConnectionName("account"))
{
    DM = this;
}

TDM::~TDM()
{
    g_ads.close();
    g_conn.close();
    conn_Account.close();
    if (DM == this)
        DM = nullptr;
}

namespace {
thread_local mv::Connection *t_scopedConnection = nullptr;
}

TConnectionScope::TConnectionScope(mv::Connection &conn) : m_previous(t_scopedConnection)
{
    t_scopedConnection = &conn;
}

TConnectionScope::~TConnectionScope()
{
    t_scopedConnection = m_previous;
}

mv::Connection &MainConnection()
{
    if (t_scopedConnection)
        return *t_scopedConnection;
    if (!DM)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    return DM->g_conn;
}
