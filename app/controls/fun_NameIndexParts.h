// The parts of a typed name the server's trigram index is asked for. The index answers a
// "contains" condition by reading the list of rows of each trigram of the text and keeping
// the rows on every list; a trigram found in almost every name ("材料0" in "材料0000001",
// "材料0000002", ...) has a list as long as the archive, and reading through it made a
// lookup grow with the materials. The server's own statistics of the indexed names (a sample
// with the share of rows each stands for) tell which trigrams are that common; the index is
// then asked for the parts of the text without them, and the whole text still decides which
// rows match, so the rows found are the same.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

// Names of an archive as the statistics sample them, each with the share of the rows it
// stands for, and the rows of the archive.
struct TNameSample {
    QList<QPair<QString, double>> names;
    double rows = 0;
};

// A trigram is common when more rows than this hold it: its list then takes longer to read
// through than the rows the other parts leave take to check.
constexpr double kCommonTrigramRows = 100000;

// The parts of typed (compared as upper case) that hold no common trigram, each at least
// three characters, in the order they stand; empty when the whole text is to be asked for
// (shorter than three characters, no sample, no common trigram, or nothing but common ones).
QStringList RareNameParts(const QString &typed, const TNameSample &sample, double commonRows = kCommonTrigramRows);

// The sample of the server's statistics of the name index of the archive table (none on the
// file database, or before the server has gathered any), kept a few minutes for each
// connection and table. Throws mv::DbError.
TNameSample ServerNameSample(mv::Connection &conn, const QString &table);
