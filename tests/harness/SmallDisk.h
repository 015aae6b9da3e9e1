// A small disk of its own mounted on a folder, in a mount namespace of the test program's own
// (nobody else sees it), filled to the last byte or mounted read-only: what a user's full or
// read-only disk does to a file written there, with the system's own error numbers. It takes
// the right to mount; without it, why is in skipReason, and the test skips.
#pragma once

#include "ReadOnlyFolder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace mvtest {

class SmallDisk {
public:
    // Files (name in the folder, bytes) that lie on the disk before it is filled or made
    // read-only: what a program finds there from its last good run.
    using Files = QList<QPair<QString, QByteArray>>;
    SmallDisk(const QString &folder, bool readOnly, const Files &earlier = {});
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    QString skipReason;

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The desktop's settings file as it stands, moved onto a full small disk in the folder:
// $MORVANE_REGISTRY names it there while the object lives, so every change of the settings
// fails as on a user's full disk. earlier is what the file held; it must hold that still.
class FullSettingsDisk {
public:
    explicit FullSettingsDisk(const QString &folder);
    ~FullSettingsDisk();
    FullSettingsDisk(const FullSettingsDisk &) = delete;
    FullSettingsDisk &operator=(const FullSettingsDisk &) = delete;
    QString skipReason;
    QString folder;
    QString file;
    QByteArray earlier;
    // What the file holds now.
    QByteArray now() const;
    // The words a change of the settings that could not be written says.
    QString failureText() const;

private:
    QByteArray m_oldRegistry;
    std::unique_ptr<SmallDisk> m_disk;
};

// The settings file refusing every change while the object lives, one way or the other: on a
// full disk in diskFolder (FullSettingsDisk), or made read-only where it is, its folder left
// writable (ReadOnlySettingsFile). A table of writers tries each of them both ways.
class RefusingSettings {
public:
    enum Way { FullDisk, ReadOnlyFile };
    RefusingSettings(Way way, const QString &diskFolder);
    ~RefusingSettings();
    RefusingSettings(const RefusingSettings &) = delete;
    RefusingSettings &operator=(const RefusingSettings &) = delete;
    QString skipReason;
    // What the file holds now.
    QByteArray now() const;
    // The words a change of the settings that could not be written says.
    QString failureText() const;

private:
    std::unique_ptr<FullSettingsDisk> m_disk;
    std::unique_ptr<ReadOnlySettingsFile> m_readOnly;
};

} // namespace mvtest
