// What the tools that draw windows into pictures stand on.
#pragma once

#include "dmd_DataModule.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class QWidget;

// A folder of its own (the current folder while it lives) with its own registry file, the main
// data module, and a new file database "database/QuarnCL.db" made as a company database for
// the period, with the company name and start date it records (either may be empty).
class TSnapshotFolder {
public:
    TSnapshotFolder(const QString &period, const QString &company, const QString &startDate);
    ~TSnapshotFolder();
    // False when the database could not be opened.
    bool ok() const { return m_ok; }
    mv::Connection &conn() { return m_dm->g_conn; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    bool m_ok = false;
};

// The same for the period 202301, its system parameters loaded, the administrator logged in,
// and a work area of the given size.
class TSnapshotDatabase : public TSnapshotFolder {
public:
    TSnapshotDatabase(const QString &company, int clientWidth, int clientHeight);
};

// Lets the windows just shown lay themselves out and paint (twenty rounds of the event loop).
void SettleWindows();

// Lets the window just shown lay itself out and paint for a moment in an event loop of its own
// (its timers fire as on the screen), then saves its picture to the file; false when the file
// could not be written. The window stays open for the caller to delete: the loop is not the
// application's, whose quit first closes every window (one that deletes itself on close would
// be gone before the caller's delete, one that asks before closing would keep it running).
bool SaveWindowPicture(QWidget *window, const QString &file);
