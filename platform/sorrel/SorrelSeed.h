// The ready-made bill layouts that ship with the program, kept as readable text: one UTF-8
// tab-separated file per table, named after the table with ".tsv", first line the column
// names in the order of the table, then one line per row. A new database is filled from
// them by way of table files packed into the seed archive.
#pragma once

#include "TableFile.h"

#include <QString>
#include <QStringList>

namespace sorrel {

// The five tables the seed holds, in the order a new database loads them:
// "tbPrnCell", "tbPrnFormCol", "tbPrnLabel", "tbPrnLine", "tbPrnProject".
QStringList seedTableNames();

// Reads one seed file; the table comes from the file's name (any bill-layout table,
// tbPrnSourceName to tbPrnLabel). The columns get the table's types: texts, integers,
// floats. A header that is not the table's columns in order, a row with a wrong number of
// fields, a number that is not one, or a text longer than its column refuses the whole
// file with a message naming the line.
bool ReadSeedTsv(const QString &path, mv::TableData &out, QString *error = nullptr);

// Turns the five seed files of seedDir into table files named after their tables in
// outDir (which must exist), ready to be packed.
bool WriteSeedTableFiles(const QString &seedDir, const QString &outDir, QString *error = nullptr);

} // namespace sorrel
