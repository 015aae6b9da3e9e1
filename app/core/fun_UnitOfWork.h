// The one runner of a service's unit of work: the transaction of a command a window gives,
// its retries after a deadlock between desktops, and the message of a database failure.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>
#include <functional>

namespace mv {
class Connection;
class DbError;
} // namespace mv

// How the unit of work begins: joining a transaction open on the connection (a service
// called from another service's transaction), or afresh, rolling back a transaction an
// earlier failure left open (the command of a window that changes stored bills).
enum class TUnitStart { Join, Afresh };

// Runs body in one transaction on conn: committed when body returns Done, rolled back when it
// refuses or fails (joined, only its own work). An outermost transaction the server ends as a
// deadlock or serialization failure runs again a few times. A database error rolls back and
// gives Failed with DatabaseFailureMessage(error, failureMessage(error)); the error goes to
// the log. A server session that ended before the unit began is opened again quietly as it
// begins (mv::Connection), so a lost connection is told only when the server cannot be
// reached again, or when it went while the unit ran, which is then not run again: the work
// was not saved (LostConnectionNotSavedMessage(), fun_UnitOutcome.h). A connection that broke
// while the commit was on its way is told as neither: whether the work is stored is not known
// (the overload with a probe in fun_UnitOutcome.h reads it).
TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const std::function<QString(const mv::DbError &)> &failureMessage, TUnitStart start = TUnitStart::Join);
TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const QString &failureMessage, TUnitStart start = TUnitStart::Join);

// Runs step as a unit of work (RunUnitOfWork, joining a transaction open on conn): for a
// routine that is both a step of other units and called alone (a system parameter written, the
// rights tree or a seed table rebuilt, a period's schema brought up to date). Its statements
// stand or fall together; it throws the mv::DbError that ended it, as any statement of a step
// does, so a unit that called it fails, or runs again after a deadlock, as with its own
// statements.
void RunUnitStep(mv::Connection &conn, const std::function<void(mv::Connection &)> &step);

// The message for a database error that ended a change of stored data: the database layer's
// own words for what it recognises (a full disk, a file that cannot be written, the server
// gone, another program or desktop holding the data), else the caller's (the step's) message.
// A step message that already ends with those words (PrefixedFailure) is kept whole.
QString DatabaseFailureMessage(const mv::DbError &error, const QString &stepMessage);

// The reason of a database error told after the caller's own words of what was not done: the
// words of its kind, the own words of an error the program raised without a statement, else
// words that send the details to the log, where the driver's text goes (never to the user).
QString DatabaseFailureReason(const mv::DbError &error);
// The failure message of a unit of work that names what was not done before the reason:
// prefix + DatabaseFailureReason(error).
std::function<QString(const mv::DbError &)> PrefixedFailure(const QString &prefix);

// The failure message of a unit of work whose own checks throw mv::DbError with the words to
// show: an error without a statement says its own words; a statement's failure that the
// database layer has no words for says stepMessage, its driver's words going to the log only.
std::function<QString(const mv::DbError &)> OwnWordsOrStep(const QString &stepMessage);
