#include "dmd_DataModule.h"

#include <QSqlQuery>
#include <QSqlRecord>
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

TDataSet::TDataSet(mv::Connection *conn) : m_conn(conn) {}

void TDataSet::open(const QString &sql, const QVariantList &values)
{
    close();
    if (!m_conn)
        throw mv::DbError(QStringLiteral("数据集没有连接"));
    m_sql = sql;
    QSqlQuery q = m_conn->query(sql, values);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        m_fields.append(rec.fieldName(i));
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(q.isNull(i) ? QVariant() : q.value(i));
        m_rows.append(row);
    }
    m_row = 0;
    m_active = true;
}

void TDataSet::assign(const QStringList &fields, const QList<QVariantList> &rows, const QString &sql)
{
    close();
    m_sql = sql;
    m_fields = fields;
    m_rows = rows;
    m_row = 0;
    m_active = true;
}

void TDataSet::close()
{
    m_fields.clear();
    m_rows.clear();
    m_row = 0;
    m_active = false;
}

int TDataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TDataSet::value(const QString &field) const
{
    const int at = fieldIndex(field);
    if (at < 0)
        throw mv::DbError(QStringLiteral("数据集中没有字段“%1”").arg(field));
    return value(at);
}

QVariant TDataSet::value(int index) const
{
    if (m_row < 0 || m_row >= m_rows.size() || index < 0 || index >= m_fields.size())
        return QVariant();
    return m_rows[m_row][index];
}

QString TDataSet::text(const QString &field) const
{
    const QVariant v = value(field);
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

QString TDataSet::text(int index) const
{
    const QVariant v = value(index);
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

TDM::TDM()
    : g_conn(uniqueConnectionName("main")),
      g_ads(&g_conn),
      conn_Account(uniqueConnectionName("account"))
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

QStringList GetTableNames(mv::Connection &conn)
{
    return conn.tableNames();
}
