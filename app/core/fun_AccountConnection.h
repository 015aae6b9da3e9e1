// Where the accounting product's database is and how to reach it.
//
// The key AccountInterFace holds the location; every user of the accounting connection reads
// it afresh and reconnects, so nobody depends on the state another window left the connection
// in. The file kind is a folder of SQLite files: the system file "QuarnWIN.MDB" with the list
// of account sets ZTGL, and one file "QR<set>.MDB" per set (names found without regard to
// case). The server kind is a PostgreSQL database ("QuarnZW" unless the server name says
// "host:port/database") holding ZTXX and each set's tables.
#pragma once

#include "Database.h"

#include <QString>

namespace links {

// The Jet database password of the system file: kept in the settings' form, not needed by
// the files here.
inline const char *kAccountSystemPassword = "586048259136";

struct AccountSettings {
    int dbType = -1;  // -1 nothing saved, 0 files, 1 server
    QString setId;    // four characters
    QString path;     // folder + "/DataBase/" (files)
    int accessId = 0; // remembered single-user choice
    QString server, user, password;
};

// Reads the key; false when it or its "DBType" is missing (or not an integer).
bool ReadAccountSettings(AccountSettings &s);
// Writes the values of the saved kind, all of them or none; those of the other kind stay as
// they were. Empty when they were written, else why not in the user's words (a full disk).
[[nodiscard]] QString WriteAccountSettings(const AccountSettings &s);

// A set id goes into table names: letters and digits only.
bool IsValidSetId(const QString &set);
// "ID" + set + suffix; throws mv::DbError for a set id that is not plain.
QString AccountTable(const QString &set, const QString &suffix);

// The file in the folder whose name equals the wanted one without regard to case; the folder
// + wanted name when there is none.
QString FindFileNoCase(const QString &folder, const QString &wanted);

// Opens conn on the accounting product's list of sets: the system file (files) or the server
// database. The folder is the product's folder + "/DataBase/" as saved in "Path". A failure
// is told in *error in the user's words; the driver's go to the log.
bool ConnectAccountSystem(mv::Connection &conn, const AccountSettings &s, QString *error = nullptr);
// Whether the accounting product's list of sets can be opened with these settings: a
// connection of its own is opened and closed again.
bool CanConnectAccountSystem(const AccountSettings &s);
// Opens conn on the set's own tables: the set file (files) or the server database.
bool ConnectAccountSet(mv::Connection &conn, const AccountSettings &s, QString *error = nullptr);
// The server's connection values from the saved server name ("host[:port][/database]").
mv::ServerParams AccountServerParams(const AccountSettings &s);

// The set's current accounting year and month, read on a connection made by
// ConnectAccountSystem; false when the set has no row or the values are not a period.
bool ReadAccountPeriod(mv::Connection &system, const AccountSettings &s, int &year, int &month);

struct AccountSet {
    QString id; // four characters after "ID"
    QString name;
    QString item() const { return id + QLatin1Char(' ') + name; }
};
// The account sets listed by the product (ZTGL for files, ZTXX for the server).
QList<AccountSet> ListAccountSets(mv::Connection &system, int dbType);

// Seeding tool: makes an accounting database of the kind with one set, its period and empty
// voucher, balance and settings tables. Files: the folder gets "QuarnWIN.MDB" and
// "QR<set>.MDB"; server: the tables go into the connected database.
void CreateAccountingDatabase(const AccountSettings &s, const QString &setName, int year, int month);

} // namespace links
