// The desktop's settings under HKEY_LOCAL_MACHINE "\Software\Quarn\Morvane\".
//
// They live in one text file in the layout of a registry export: a section per key,
// one quoted name per value, integers as dword:xxxxxxxx. The file is
// $MORVANE_REGISTRY, else Morvane.reg in the user's configuration folder. Every call
// reads the file afresh and every change writes it at once under a lock file, so two
// programs on one desktop see each other's values. Key and value names are compared
// without regard to case, as the platform does; a key keeps the spelling it was created with.
// The file holds the server password as typed, so every write leaves it readable and
// writable by its owner only (0600), an older file with wider rights included.
// A change that cannot be written whole (a full disk) is refused with false, and the file
// stays as it was.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mv {

class Registry {
public:
    // The program's root key; paths given to openKey() are relative to it
    // ("DBConfig", "Columns\\Rkdmx\\ColWidths"); "\" and "/" both separate levels.
    static QString rootPath(); // "\Software\Quarn\Morvane\"
    static QString filePath(); // the file that holds the values

    Registry() = default;

    // Opens a key below the root (the root itself for an empty path). With create, the key
    // and its parents are made when missing. Returns false when it does not exist.
    bool openKey(const QString &path, bool create);
    void closeKey();
    QString currentPath() const { return m_path; }

    bool keyExists(const QString &path) const; // relative to the root
    bool deleteKey(const QString &path);       // relative to the root; with its subkeys
    QStringList getKeyNames() const;           // subkeys of the open key
    QStringList getValueNames() const;         // values of the open key
    bool valueExists(const QString &name) const;
    bool deleteValue(const QString &name);

    // Reading a missing value gives an empty text / nullopt.
    QString readString(const QString &name) const;
    std::optional<int> readInteger(const QString &name) const;
    bool writeString(const QString &name, const QString &value);
    bool writeInteger(const QString &name, int value);

private:
    QString m_path; // canonical path of the open key, "" for the root; null when closed
    bool m_open = false;
};

} // namespace mv
