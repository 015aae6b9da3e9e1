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
// stays as it was; failure() then says why in the user's words.
#pragma once

#include <QList>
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

    bool keyExists(const QString &path) const;         // relative to the root
    [[nodiscard]] bool deleteKey(const QString &path); // relative to the root; with its subkeys
    QStringList getKeyNames() const;                   // subkeys of the open key
    QStringList getValueNames() const;                 // values of the open key
    bool valueExists(const QString &name) const;
    [[nodiscard]] bool deleteValue(const QString &name);

    // Reading a missing value gives an empty text / nullopt.
    QString readString(const QString &name) const;
    std::optional<int> readInteger(const QString &name) const;
    // Every change answers whether it was kept (failure() says why not): none may be dropped.
    [[nodiscard]] bool writeString(const QString &name, const QString &value);
    [[nodiscard]] bool writeInteger(const QString &name, int value);

    // A value of a key, for writeValues.
    struct NamedValue {
        QString name;
        QString text;                             // a string
        std::optional<int> number = std::nullopt; // an integer (dword) in place of text
    };
    // Several values of the open key in one change of the file: all of them are kept, or none
    // is. The settings a window saves together then never stand half new.
    [[nodiscard]] bool writeValues(const QList<NamedValue> &values);

    // Why the last change through this object was not kept, in the user's words ("无法写入
    // 文件“/home/x/Morvane.reg”：文件夹“/home/x”磁盘空间不足"); empty after a change that was
    // kept, and for a refusal that wrote nothing (a key not open, not there to delete).
    QString failure() const { return m_failure; }

private:
    bool kept(const QString &failure);

    QString m_path; // canonical path of the open key, "" for the root; null when closed
    bool m_open = false;
    QString m_failure;
};

} // namespace mv
