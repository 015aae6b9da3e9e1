// What the archive service tests share, without windows: a fresh database of each kind with
// its tables and seed rows for the period 202301, the administrator logged in, and
// spreadsheet fixtures written with libxlsxwriter.
#pragma once

#include "AppTestSupport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>
#include <ostream>

namespace archivetest {

class ArchiveDbTest : public apptest::ProgramDbTest {
protected:
    void BeforeOpen() override;
    void SetUp() override;
    void TearDown() override;

    // A material row straight into tb202301_clda (code, name, level, leaf flag).
    void addMaterial(const QString &code, const QString &name, int level, int leaf);
    // f_jb and f_mj of a code, as "level/leaf"; "" when the code has no row.
    QString levelAndLeaf(const QString &code);
    // A period total of the material with one quantity or amount column set.
    void addPeriodTotal(const QString &code, const QString &column, double value);
    void setScheme(const QString &scheme);

    static const QString kPeriod;
    static const QString kTable; // tb202301_clda

private:
    std::optional<apptest::TempFolderRedirect> m_tmp;
};

// Writes an .xlsx workbook whose first sheet holds the rows from row 1; a cell that is a
// double or an int becomes a number cell, a null QVariant stays empty, anything else is
// text.
void writeWorkbook(const QString &path, const QList<QVariantList> &rows);
// Row 1 of the material sheet: the 21 captions.
QVariantList materialCaptions();
// A material row: code, name and the given cells by column number (1 to 21); others empty.
QVariantList materialRow(const QString &code, const QString &name, const QMap<int, QVariant> &cells = {});

} // namespace archivetest

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
