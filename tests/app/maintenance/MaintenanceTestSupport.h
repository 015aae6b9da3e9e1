// What the maintenance suites share: a program database of period 202401 (started on
// 20240101) filled with archives, bills of January and of early February, their daily
// totals and period totals built here from the bills, opening entries and log rows; and
// row dumps of tables to compare states to the cent.
#pragma once

#include "AppTestSupport.h"

#include <QMap>
#include <QVariantMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

// Readable QString values in the test output.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace mainttest {

// Every row of the table as text, numbers to the cent, rows sorted.
QStringList DumpTable(mv::Connection &conn, const QString &table);
// Every table of the period, TbXtJzq and DQYWQ, by name.
QMap<QString, QStringList> DumpPeriod(mv::Connection &conn, const QString &period);

// The row count of every table of the periods, TbXtJzq and the parameters, in one query:
// a quick check where a full dump at every step would be slow.
QStringList RowCounts(mv::Connection &conn, const QStringList &periods);

class MaintenanceDbTest : public apptest::ProgramDbTest {
protected:
    void BeforeOpen() override;
    void SetUp() override;
    void TearDown() override;

    static inline const QString kOld = QStringLiteral("202401");
    static inline const QString kNext = QStringLiteral("202402");
    static inline const QString kCarryDate = QStringLiteral("20240131");

    // Bills, daily and period totals of kOld; lines dated up to 20240210, so some lie after
    // the carry date.
    void SeedPeriod();
    QString table(const QString &period, const QString &suffix) const;
    // Inserts one row: the named values, and for every other column an empty text or 0 by
    // its type (the schema leaves most columns without a default and not null).
    void put(const QString &table, const QVariantMap &values);

private:
    // The seed archive is unpacked into the temporary folder: each test has its own.
    std::unique_ptr<apptest::TempFolderRedirect> m_temp;
};

} // namespace mainttest
