// What the tools that draw windows into pictures stand on: a throwaway program database in a
// folder of its own (the current folder while it lives) with its own registry file, made as
// a new company database for the period 202301, the administrator logged in, and a work area
// of the given size.
#pragma once

#include "dmd_DataModule.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TSnapshotDatabase {
public:
    TSnapshotDatabase(const QString &company, int clientWidth, int clientHeight);
    ~TSnapshotDatabase();
    // False when the database could not be opened.
    bool ok() const { return m_ok; }
    mv::Connection &conn() { return m_dm->g_conn; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    bool m_ok = false;
};
