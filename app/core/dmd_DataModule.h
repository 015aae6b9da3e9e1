// The main data module: the program's connections and its shared scratch data set.
#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A read-only data set: runs one query on a connection and holds its rows, so it can be
// walked forward and back, counted and read by field name, as the program's windows and
// routines expect of a static cursor.
class TDataSet {
public:
    explicit TDataSet(mv::Connection *conn = nullptr);

    void setConnection(mv::Connection *conn) { m_conn = conn; }
    mv::Connection *connection() const { return m_conn; }

    // Runs the statement with its bound values and moves to the first row. Throws
    // mv::DbError on failure (the data set is then closed).
    void open(const QString &sql, const QVariantList &values = {});
    void close();
    // Takes rows read elsewhere (a search whose work tables are gone by now) as if a
    // statement had given them; the data set is then open on the first row.
    void assign(const QStringList &fields, const QList<QVariantList> &rows, const QString &sql = QString());
    const QList<QVariantList> &rows() const { return m_rows; }
    bool active() const { return m_active; }
    QString commandText() const { return m_sql; }

    bool isEmpty() const { return m_rows.isEmpty(); }
    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return m_row >= m_rows.size(); }
    bool bof() const { return m_row <= 0; }
    int recNo() const { return m_row; }            // 0-based; equals recordCount() at eof
    void first() { m_row = 0; }
    void last() { m_row = m_rows.isEmpty() ? 0 : m_rows.size() - 1; }
    void next() { if (m_row < m_rows.size()) ++m_row; }
    void prior() { if (m_row > 0) --m_row; }

    QStringList fieldNames() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Field position by name without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    // The value of the current row: null (invalid) when there is no current row or the value
    // is null. An unknown field name throws mv::DbError, as a misspelt name is a bug.
    QVariant value(const QString &field) const;
    QVariant value(int index) const;
    // The same as text: empty for null and for no current row.
    QString text(const QString &field) const;
    QString text(int index) const;

private:
    mv::Connection *m_conn;
    QString m_sql;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qsizetype m_row = 0;
    bool m_active = false;
};

// The main data module: one instance, DM, lives from start-up to the end of the program.
class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // The main connection: every statement of the program runs on it.
    mv::Connection g_conn;
    // The shared scratch data set on g_conn for short reads.
    TDataSet g_ads;
    // The connection to the accounting product's database, used by the accounting link.
    mv::Connection conn_Account;
};

extern TDM *DM;

// The one way the program's services reach their connection: DM->g_conn, unless a
// TConnectionScope of this thread names another (a second desktop's connection in a test, a
// worker thread's own connection). Throws mv::DbError when there is neither.
mv::Connection &MainConnection();

class TConnectionScope {
public:
    explicit TConnectionScope(mv::Connection &conn);
    ~TConnectionScope();
    TConnectionScope(const TConnectionScope &) = delete;
    TConnectionScope &operator=(const TConnectionScope &) = delete;

private:
    mv::Connection *m_previous;
};

// The names of the user tables and views of the connection's database, system tables left
// out, ordered by name without regard to case (the server database reports them in lower
// case). Empty when the connection is not open.
QStringList GetTableNames(mv::Connection &conn = MainConnection());
