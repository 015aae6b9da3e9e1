// A unit of work whose commit got no answer: the connection to the server broke while the
// commit was on its way, so the work may be stored or not. The unit reads which, where it
// can, and never tells stored work as not saved.
#pragma once

#include "fun_UnitOfWork.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Whether the work of a unit is stored: read after a commit that got no answer.
enum class TUnitLanded { Yes, No, Unknown };

// Reads, on the connection opened again, whether the work whose result (Done) the body gave is
// stored. A database error while it reads counts as Unknown.
using TUnitLandedProbe = std::function<TUnitLanded(mv::Connection &, const TServiceResult &done)>;

// RunUnitOfWork with a probe for a commit that got no answer: Yes gives the body's result, as
// a commit that answered would have; No fails with LostConnectionNotSavedMessage() (or the
// caller's words for a lost connection, where they already end with the layer's words:
// PrefixedFailure); Unknown fails with CommitOutcomeUnknownMessage(). Without a probe such a
// commit is told as Unknown.
TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const std::function<QString(const mv::DbError &)> &failureMessage, TUnitStart start,
                             const TUnitLandedProbe &landed);

// What a record's stamp read now says of a unit that wrote it: Yes when it is the stamp the
// unit's work made (saved), No when it is the one the record had before the unit (before:
// empty for a record that was not there; none when not known), else Unknown (another desktop
// changed it meanwhile).
TUnitLanded LandedByStamp(const QByteArray &now, const QByteArray &saved, const std::optional<QByteArray> &before);

// A change a lost connection cut off before it was committed.
QString LostConnectionNotSavedMessage();
// A change whose commit got no answer, and no read could tell whether it is stored.
QString CommitOutcomeUnknownMessage();
