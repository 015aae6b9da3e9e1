// What the record classes of the flat archives share: store rooms, in-store and out-store
// types, store-room positions, operators and material clerks. Their codes have no levels;
// a new code is the highest one plus one in four digits ("0001" for an empty table), and
// the whole table is listed as rows of cells, one row per record.
#pragma once

#include "cls_Documents.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class TFlatDocuments : public TDocuments {
public:
    TFlatDocuments(TDataSet **query, const QString &period);

    // The flat archives read nothing back into their fields.
    int LoadRecord() override { return 0; }

    // The next code: the highest stored one read as a whole number plus one, left-filled
    // with "0" to four characters; "0001" while the table is empty. A highest code that is
    // no whole number (possible through a spreadsheet import) throws EConvertError.
    virtual QString GetNextCode();

    // Every record, one row each, the cells as the window shows them.
    TFlatRows ListRows();
    // Opens the query on what the archive prints; false when the archive prints nothing.
    bool OpenPrintRows(TDataSet *query);

    // A code read as a whole number plus one, left-filled to four characters; "0001" for an
    // empty text. Throws EConvertError for a text that is no whole number.
    static QString NextFlatCode(const QString &highest);

protected:
    // One column of a flat record with its value. A key that is text compares as the
    // database compares codes (case and trailing blanks aside); a number compares as it is.
    struct Field {
        QString column;
        QVariant value;
        bool text = true;
    };
    // The one save of every flat record: inserts keys and fields when no row of the table
    // has the keys (1), else updates the fields of that row (2); 0 when anything failed. The
    // read and the write belong together: the archive's service runs them in its unit of work
    // (fun_FlatArchiveService).
    int UpsertRow(const QString &table, const QList<Field> &keys, const QList<Field> &fields);

    // "select max(code) from table ..." with its bound values.
    virtual QString MaxCodeSql(QVariantList &values) const = 0;
    // The listing statement; RowCells turns the current row into the grid's cells.
    virtual QString ListSql(QVariantList &values) const = 0;
    virtual QStringList RowCells(TDataSet &rows) = 0;
    // The print statement; empty for an archive that is not printed.
    virtual QString PrintSql(QVariantList &) const { return QString(); }
};

// The in-store and out-store types: whole-number codes stored as int and shown in four
// digits ("0000" for type 0), a name and a remark.
class TTypeDocuments : public TFlatDocuments {
public:
    // suffix: "_rklxda" or "_cklxda"; code and name: the columns ("f_rklxbm", "f_rklxmc").
    TTypeDocuments(TDataSet **query, const QString &period, const QString &suffix, const QString &codeColumn, const QString &nameColumn);

    // The number's decimal text left-filled with "0" to four characters; longer stays.
    static QString FormatTypeNumber(const QString &number);
    // The number as the int the table holds; throws EConvertError for no whole number.
    static int TypeNumber(const QString &text);

protected:
    // 1 inserted, 2 updated, 0 failed (a number that is no whole number included).
    int SaveType(const QString &number, const QString &name, const QString &remark);
    bool DeleteType(const QString &number);

    QString MaxCodeSql(QVariantList &values) const override;
    QString ListSql(QVariantList &values) const override;
    QStringList RowCells(TDataSet &rows) override;
    QString PrintSql(QVariantList &values) const override;

private:
    QString m_suffix;
    QString m_code;
    QString m_name;
};
