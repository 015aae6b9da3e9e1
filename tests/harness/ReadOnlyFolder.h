// A folder or a file that cannot be written while the object lives, as a user's computer has
// them. For the owner its rights are taken away; the system's administrator, whom rights do
// not stop, meets it marked unchangeable instead, and where the file system has no such mark,
// this thread gives up its power to pass over rights. It is given back as it was when the
// object goes.
#pragma once

#include <QString>

namespace mvtest {

// What the two have in common: the rights taken away and given back.
class ReadOnlyPlace {
public:
    ReadOnlyPlace(const ReadOnlyPlace &) = delete;
    ReadOnlyPlace &operator=(const ReadOnlyPlace &) = delete;

    // Empty when the place can no longer be written; else why not.
    QString failure() const { return m_failure; }
    // Gives the place back before the object goes.
    void release();

protected:
    // rights: what the place keeps (0555 a folder, 0400 a file).
    ReadOnlyPlace(const QString &place, unsigned rights);
    ~ReadOnlyPlace();

    QString m_place;
    QString m_failure;

private:
    unsigned m_mode = 0;
    bool m_held = false;
    bool m_unchangeable = false;
    bool m_overrideDropped = false;
};

// A folder in which no file can be made: the database file in it can still be written, but
// not the journal of a write beside it.
class ReadOnlyFolder : public ReadOnlyPlace {
public:
    explicit ReadOnlyFolder(const QString &folder);
};

// A file that cannot be written, in a folder that still can: a file a user made read-only. A
// missing file is made empty first.
class ReadOnlyFile : public ReadOnlyPlace {
public:
    explicit ReadOnlyFile(const QString &file);
    // The words a write of the file that was refused says.
    QString failureText() const;
};

// The desktop's settings file ($MORVANE_REGISTRY) made read-only, its folder left writable:
// every change of the settings is refused as on a user's read-only file.
class ReadOnlySettingsFile : public ReadOnlyFile {
public:
    ReadOnlySettingsFile();
};

} // namespace mvtest
