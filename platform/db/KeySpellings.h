// Finding the rows of a compared text key (a code, a bill number, a date kept as text)
// through an index on the plain column.
//
// The program compares codes as textKey() does (case aside, trailing blanks ignored), and an
// index on the column itself cannot serve that comparison. Where the few spellings a stored
// value of the key can have are known, they are written out in a form such an index serves,
// and the comparison stays beside them as a filter: the rows are exactly those the comparison
// alone finds, only found without reading every row.
#pragma once

#include "Database.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace mv {

// A condition with its values to bind, in order.
struct KeyRows {
    QString where;
    QVariantList values;
};

// One column of a key and what it is compared with.
struct KeyPart {
    QString column;   // as the statement names it (with its alias, if any)
    QString compared; // the value's compareKey()
    // On the server, the column's width (Connection::textColumnWidths()); -1 where unknown.
    int width = -1;
};

// The spellings a stored value compared equal to the key can have besides trailing blanks:
// each character in every ASCII spelling the database's upper() makes it of (a letter in either
// case). Empty where they cannot be listed: a character beyond ASCII or a NUL, more letters
// than a short list holds, and a character upper() also makes of one beyond ASCII (on a server
// under a UTF-8 locale "ı" becomes "I" and "ſ" becomes "S"; under ICU "ﬀ" becomes "FF").
QStringList keySpellings(const QString &compared, const TextCase &textCase);

// Whether the part's stored spellings can be written out: on the file database (which orders
// texts by their bytes) as ranges, on the server (whose collation may order otherwise) as a
// list with every count of trailing blanks the column's width leaves room for.
bool keyPartListable(const KeyPart &part, const TextCase &textCase);

// The rows whose parts compare equal to the keys, every part listable (keyPartListable()): the
// spellings of each part, the first parts before the later ones as the table's key or index
// orders them, and each part's comparison beside them (not on the server for a part of ASCII
// digits alone, whose listed spellings are exactly the rows it finds). An AND of terms, so it
// may be joined to other conditions by "and" as it stands.
KeyRows listedKeyRows(const QList<KeyPart> &parts, const TextCase &textCase);

// One column compared with a value (textEquals()): the listed form where the value's key can be
// listed, else the comparison alone, bound to the value as given.
KeyRows textKeyRows(const QString &column, const QString &value, const TextCase &textCase, int width = -1);

// The column compared (textKey()) with any of the values. On the server, where every value's
// key can be listed, their spellings stand before the comparison, so that the comparison is
// made only on the rows that hold one of them (the plain column's index, or a cheap test of each
// row first), or stand alone where every value is of ASCII digits; elsewhere the comparison
// alone.
KeyRows textKeyAmongRows(const QString &column, const QStringList &values, const TextCase &textCase, int width = -1);

// The width textKeyRows() needs of a table's column: the server's (one look into its
// catalogue), -1 on the file database, which needs none.
int keyColumnWidth(Connection &conn, const QString &table, const QString &column);

// Every row stored under a value of the column in the table, whatever else the row holds (a
// bill's live and deleted lines alike): textKeyRows() with the column's width. For a table
// whose key or index begins with the plain column.
KeyRows storedKeyRows(Connection &conn, const QString &table, const QString &column, const QString &value,
                      const QString &alias = QString());

// The same for many values of one column of a table: the column's width asked once, when it is
// made, for every value looked up after it.
class StoredKeyColumn {
public:
    StoredKeyColumn(Connection &conn, const QString &table, const QString &column);
    KeyRows rows(const QString &value, const QString &alias = QString()) const;

private:
    TextCase m_case;
    QString m_column;
    int m_width;
};

// The rows of one generation of a bill in a table of bill rows ("0" live, "1" its deleted
// copy): the number compared as textEquals() compares it, and the flag f_scbz written out, for
// the table's index of each generation serves only a statement whose text shows the flag (a
// bound value could be any when the plan is made). Another flag is bound as given.
KeyRows billGenerationRows(const QString &number, const QString &generation, const QString &alias = QString());

} // namespace mv
