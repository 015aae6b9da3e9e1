// What the exchange tests share: databases with the exchange tables of two periods, rows
// seeded straight into the bill and total tables, and dumps of every exchanged table that
// keep values, NULLs and value types, comparable across the two database kinds.
#pragma once

#include "DataTransferUnit.h"
#include "Database.h"
#include "TestHarness.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace extest {

// The two periods of every test database: January 2005 and the open February.
extern const QString kJan;
extern const QString kFeb;

// A database of its own beside the fixture's (a branch or a head office): a SQLite file in
// the folder, or a fresh PostgreSQL database dropped again when this goes.
class SideDatabase {
public:
    SideDatabase(mv::DbKind kind, const QString &folder, const QString &name);
    ~SideDatabase();
    SideDatabase(const SideDatabase &) = delete;
    SideDatabase &operator=(const SideDatabase &) = delete;
    mv::Connection &conn() { return *m_conn; }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<mv::Connection> m_conn;
    mv::DbKind m_kind;
    QString m_dbName;
    bool m_ok = false;
    QString m_error;
};

// The global tables, both periods' tables and their rows in TbXtJzq.
void createExchangeTables(mv::Connection &conn);

// Inserts one row given as column -> value (QVariant() for NULL) into tb + period + suffix.
void insertRow(mv::Connection &conn, const QString &period, const QString &suffix, const QMap<QString, QVariant> &row);
// An in-store or out-store line with the columns the loaders look at; the rest default.
void addInLine(mv::Connection &conn, const QString &period, const QString &date, const QString &store, const QString &billNo, int line,
               double amount, const QString &deleted = QStringLiteral("0"), const QString &remark = QString(),
               const QVariant &confirmedBy = QVariant());
void addOutLine(mv::Connection &conn, const QString &period, const QString &date, const QString &store, const QString &billNo, int line,
                double cost, const QString &deleted = QStringLiteral("0"));

// Every row of the table as sorted texts "column=T:value|..." with a type letter per value
// (N null, I integer, F float, T text, B bytes).
QStringList dumpTable(mv::Connection &conn, const QString &table, const QString &where = QString(), const QVariantList &values = {});
// Every exchanged table (and batch companion) of both periods.
QMap<QString, QStringList> dumpAll(mv::Connection &conn);

// Every file of the folder, sorted.
QStringList filesIn(const QString &folder);

// A head office and a branch: the test's own database is the head office's, the branch's
// stands beside it in the folder "branchdb"; both have the exchange tables.
class OfficeAndBranchTest : public mvtest::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;
    mv::Connection &branchDb() { return m_branchDb->conn(); }

private:
    std::unique_ptr<SideDatabase> m_branchDb;
};

// The folders of an exchange under a root, and a package built, carried over and unpacked.
class Exchange {
public:
    explicit Exchange(const mvtest::WorkspaceTest *, const QString &root) : m_root(root) {}
    QString tables() const { return m_root + QStringLiteral("/SendFile/Tables"); }
    QString send() const { return m_root + QStringLiteral("/SendFile"); }
    QString receive() const { return m_root + QStringLiteral("/Receive"); }
    QString unpacked() const { return m_root + QStringLiteral("/RecvFile/Tables"); }

    // ownStore: the branch's store room, whose rows alone it sends (none: every row).
    TransferResult build(mv::Connection &from, const QString &list, const QString &start, const QString &end,
                         const QString &ownStore = QString()) const
    {
        return BuildTransferPackage(start, end, list, tables(), send(), from, ownStore);
    }
    // Carries the package file over and unpacks it.
    TransferResult carry() const
    {
        QDir().mkpath(receive());
        QFile::remove(receive() + QStringLiteral("/SendDataFile.QRC"));
        QFile::copy(send() + QStringLiteral("/SendDataFile.QRC"), receive() + QStringLiteral("/SendDataFile.QRC"));
        return UnpackTransferPackage(receive(), unpacked());
    }

private:
    QString m_root;
};

} // namespace extest
