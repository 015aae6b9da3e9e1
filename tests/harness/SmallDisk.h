// A small disk of its own mounted on a folder, in a mount namespace of the test program's own
// (nobody else sees it), filled to the last byte or mounted read-only: what a user's full or
// read-only disk does to a file written there, with the system's own error numbers. It takes
// the right to mount; without it, why is in skipReason, and the test skips.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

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

} // namespace mvtest
