// A folder that cannot be written while the object lives, as a user's computer has one: the
// database file in it can still be written, but no file can be made beside it (the journal of
// a write). For the owner the folder's rights are taken away; the system's administrator,
// whom rights do not stop, meets a folder marked unchangeable instead, and where the file
// system has no such mark, this thread gives up its power to pass over rights. The folder
// is given back as it was when the object goes.
#pragma once

#include <QString>

namespace mvtest {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Empty when a file can no longer be made in the folder; else why not.
    QString failure() const { return m_failure; }
    // Gives the folder back before the object goes.
    void release();

private:
    QString m_folder;
    QString m_failure;
    unsigned m_mode = 0;
    bool m_held = false;
    bool m_unchangeable = false;
    bool m_overrideDropped = false;
};

} // namespace mvtest
