// A new database taken back to an older release: what every later upgrade step added is
// dropped again and what it changed is put back (older keys, narrower remarks, in-store
// lines without tax), so the upgrade has an older database to work on. The columns the
// core's column check adds are dropped whatever the release. Tests and benchmarks share it.
#pragma once

#include "Database.h"

#include <QString>
#include <QStringList>

void TakeBackToRelease(mv::Connection &conn, const QStringList &periods, const QString &version);
