// Reading spreadsheets that users bring: the sheets of an .xlsx workbook, cell by cell.
//
// Where a spreadsheet program was asked for a cell's value, this gives the same value:
// text, number, boolean or date; an empty cell is a null value. Rows and columns count
// from 1, as spreadsheet programs count them.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace mv {

class XlsxSheet {
public:
    QString name() const { return m_name; }
    // The last row and column that hold a value; 0 for an empty sheet.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    // QString, double, bool or QDate/QDateTime; null QVariant when empty.
    QVariant cell(int row, int col) const;
    // The value as text, as a program turning the cell's value into text sees it:
    // whole numbers without decimals, others in their shortest form, booleans "True" and
    // "False", dates "YYYY-MM-DD"; empty cells give "".
    QString text(int row, int col) const;
    // The same sheet with the text of each text cell as clean gives it; numbers, booleans
    // and dates stay as they are.
    XlsxSheet withTexts(QString (*clean)(QStringView)) const;

private:
    friend class XlsxBook;
    QString m_name;
    int m_rows = 0;
    int m_cols = 0;
    QHash<quint64, QVariant> m_cells; // key: row << 20 | col
};

class XlsxBook {
public:
    // No workbook a person makes unpacks to more than this; a larger one is a damaged or
    // hostile file and is refused before it fills the memory.
    static constexpr qint64 kDefaultUnpackLimit = 512ll * 1024 * 1024;

    // Reads the workbook's sheet list and the sheet that is active when it opens, the one
    // an import reads; the other sheets are not unpacked. A file that is not an .xlsx
    // workbook (an old .xls among them), is damaged, or unpacks to more than the limit is
    // refused with a message.
    bool open(const QString &path, QString *error = nullptr);
    int sheetCount() const { return int(m_names.size()); }
    QStringList sheetNames() const { return m_names; }
    // The sheet that is active when the workbook opens.
    const XlsxSheet &activeSheet() const { return m_active; }
    int activeIndex() const { return m_activeIndex; }
    // How many bytes the parts read may unpack to, all together.
    void setUnpackLimit(qint64 bytes) { m_limit = bytes; }

private:
    QStringList m_names;
    XlsxSheet m_active;
    int m_activeIndex = 0;
    qint64 m_limit = kDefaultUnpackLimit;
};

// "B12" -> row 12, column 2; false when it is no cell reference.
bool parseCellRef(const QString &ref, int &row, int &col);

} // namespace mv
