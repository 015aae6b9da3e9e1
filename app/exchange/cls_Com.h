// What an exchange between the head office and its branches is set up with: the table
// choice in "Comm.ini", the head office's address under the registry key COMM, the store
// list drawn from the store-room archive, the program-wide exchange values, and the removal
// of the exchange folders.
#pragma once

#include "cls_DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// ---------------------------------------------------------------------------------------
// Exchange values: what an exchange runs with, shared by the exchange window, its threads
// and the settings window.

extern QString ExchangeStartDate; // "YYYYMMDD"
extern QString ExchangeEndDate;
extern QString PeerStoreCode;
extern QString PeerAddress;
extern QString PeerPhone;
extern QString ArchiveTableList; // suffixes, each followed by ";"
extern QString BusinessTableList;

// ---------------------------------------------------------------------------------------
// The store list.

struct TLsdRecord {
    QString Ckbm;
    QString Ckmc;
    QString Fzr;
    QString Dh;
    QString Ip;
    int Done = 0;
};

class TLsdRecords {
public:
    TLsdRecord *AddLsdRecord();
    int LsdRecordCount() const { return int(m_items.size()); }
    TLsdRecord *GetLsdRecord(int index);
    const TLsdRecord *GetLsdRecord(int index) const;
    void Clear() { m_items.clear(); }

private:
    QList<TLsdRecord> m_items;
};

// What the exchange window holds and the settings window reads and sets.
struct TExchangeState {
    TLsdRecords Stores;
    QString Role = QStringLiteral("0");      // "0" head office, "1" branch
    QString Transport = QStringLiteral("0"); // "0" modem, "1" TCP
    bool AllStores = false;
    bool isBranch() const { return Role == QLatin1String("1"); }
};

// The store rooms of the current period's archive, in code order: all of them for an empty
// code, else those whose code does not contain it.
QList<TLsdRecord> ReadStoreRooms(const QString &ownCode, mv::Connection &conn);
// The store room of that exact code; false when the archive has none.
bool ReadStoreRoom(const QString &code, TLsdRecord &record, mv::Connection &conn);
// Fills the list from the archive (Done 0 each); when the query finds no row the list
// stays as it was.
void LoadStoreList(const QString &ownCode, TLsdRecords &list, mv::Connection &conn);

// ---------------------------------------------------------------------------------------
// The table choice "Comm.ini".

struct CommTableChoice {
    int kind;           // 0 archives sent down by the head office, 1 business tables sent up
    const char *suffix; // "clda"; the section is "chbox_" + suffix
    const char *caption;
    bool merged; // "HB" 1: a load merges these
};
// The 15 tables in the order the lists read them.
const QList<CommTableChoice> &CommTableChoices();
QString CommSectionName(const CommTableChoice &choice);

// "Comm.ini" in the program's folder.
QString CommIniPath();
// The program's folder (where "Comm.ini" and the exchange folders live); tests point it
// elsewhere. An empty folder puts the default (the program's own) back.
QString ExchangeProgramFolder();
void SetExchangeProgramFolder(const QString &folder);

// The chosen suffixes of the kind, each followed by ";"; empty for a missing file.
QString ReadCommTableChoice(const QString &path, int kind);
// "Checked" of the section; false when the file or the section is missing.
bool ReadCommChecked(const QString &path, const QString &section);
// Writes HB, TableName and Checked of every section given (section name -> checked) and
// keeps the rest of the file. False when it cannot be written, with why in error; the file
// then stays as it was.
[[nodiscard]] bool WriteCommChecks(const QString &path, const QList<QPair<QString, bool>> &checks, QString *error = nullptr);

// ---------------------------------------------------------------------------------------
// The head office's address and phone under the registry key COMM.

class ERegistryError : public std::runtime_error {
public:
    explicit ERegistryError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Creates the key and an empty value when missing; the value without outer blanks. Throws
// ERegistryError when the key cannot be created or written, saying which value and why
// ("总部IP地址没有保存：" and the settings file's fault).
QString ReadCommSetting(const QString &name);
bool WriteCommSetting(const QString &name, const QString &value);

// ---------------------------------------------------------------------------------------

// 0 when the folder does not exist; otherwise removes it with everything in it and gives 1.
// A path with a trailing separator is never found, so never removed, and the temporary
// folder itself is never removed.
int DeleteFolderTree(const QString &folder);
// True for the folders no exchange routine may empty or remove: the temporary folder and the
// root of the file system.
bool IsProtectedFolder(const QString &folder);
