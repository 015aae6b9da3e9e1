#include "fun_UnitOfWork.h"

#include "CommitOutcome.h"
#include "Database.h"
#include "fun_PublicUnit.h"
#include "fun_UnitOutcome.h"

#include <QDebug>
#include <optional>

QString DatabaseFailureMessage(const mv::DbError &error, const QString &stepMessage)
{
    const QString words = error.userMessage();
    return words.isEmpty() || stepMessage.endsWith(words) ? stepMessage : words;
}

QString DatabaseFailureReason(const mv::DbError &error)
{
    const QString words = error.userMessage();
    if (!words.isEmpty())
        return words;
    if (error.sql().isEmpty())
        return error.message();
    qWarning().noquote() << "database failure:" << error.logText();
    return QStringLiteral("数据库执行出错（详细原因已记入日志）！");
}

std::function<QString(const mv::DbError &)> PrefixedFailure(const QString &prefix)
{
    return [prefix](const mv::DbError &error) { return prefix + DatabaseFailureReason(error); };
}

QString LostConnectionNotSavedMessage()
{
    return QStringLiteral("与数据库服务器的连接已断开，数据没有保存。请用“我的操作 → 重新连接数据库”重新连接。");
}

QString CommitOutcomeUnknownMessage()
{
    return QStringLiteral("提交数据时与数据库服务器的连接断开了，不能确定数据是否已经保存。请用“我的操作 → 重新连接数据库”"
                          "重新连接后查看数据是否已经保存，再决定是否重新录入。");
}

TUnitLanded LandedByStamp(const QByteArray &now, const QByteArray &saved, const std::optional<QByteArray> &before)
{
    if (now == saved)
        return TUnitLanded::Yes;
    if (before && now == *before)
        return TUnitLanded::No;
    return TUnitLanded::Unknown;
}

namespace {

// The message of a change that failed and was rolled back: a lost connection took the
// transaction with it, so nothing of the change is stored, unless the caller's words already
// say what was not done (PrefixedFailure).
QString unitFailureMessage(const mv::DbError &error, const QString &stepMessage)
{
    if (error.failure() == mv::DbFailure::ConnectionLost && !stepMessage.endsWith(error.userMessage()))
        return LostConnectionNotSavedMessage();
    return DatabaseFailureMessage(error, stepMessage);
}

// Whether the work of a unit whose commit got no answer is stored, read on the connection
// opened again; a read that fails knows nothing.
TUnitLanded landedAfter(mv::Connection &conn, const TServiceResult &done, const TUnitLandedProbe &landed)
{
    if (!landed)
        return TUnitLanded::Unknown;
    try {
        return landed(conn, done);
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const mv::DbError *>(&e);
        qWarning().noquote() << "whether the work is stored not read:" << (db ? db->logText() : QString::fromLocal8Bit(e.what()));
        return TUnitLanded::Unknown;
    }
}

} // namespace

TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const std::function<QString(const mv::DbError &)> &failureMessage, TUnitStart start,
                             const TUnitLandedProbe &landed)
{
    TServiceResult result;
    // A joined unit cannot run again on its own: the outer transaction's runner retries.
    const bool outermost = start == TUnitStart::Afresh || !conn.inTransaction();
    try {
        mv::retryOnConflict(
            [&] {
                mv::Transaction tx = start == TUnitStart::Afresh ? mv::Transaction::afresh(conn) : mv::Transaction(conn);
                result = body(conn);
                if (result.ok())
                    tx.commit();
            },
            outermost ? 5 : 1);
    } catch (const mv::CommitOutcomeUnknown &e) {
        qWarning().noquote() << "unit of work: no answer to its commit:" << e.logText();
        switch (landedAfter(conn, result, landed)) {
        case TUnitLanded::Yes: qWarning("unit of work: its work is stored"); return result;
        case TUnitLanded::No: return TServiceResult::failed(unitFailureMessage(e, failureMessage(e)));
        case TUnitLanded::Unknown: break;
        }
        return TServiceResult::failed(CommitOutcomeUnknownMessage());
    } catch (const mv::DbError &e) {
        qWarning().noquote() << "unit of work failed:" << e.logText();
        return TServiceResult::failed(unitFailureMessage(e, failureMessage(e)));
    } catch (const std::exception &e) {
        // A value the statements could not take (a text that is no number): the body's
        // transaction is rolled back all the same. Said as the general error display says it:
        // a library's English goes to the log only.
        return TServiceResult::failed(failureMessage(mv::DbError(ErrorText(e))));
    }
    return result;
}

TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const std::function<QString(const mv::DbError &)> &failureMessage, TUnitStart start)
{
    return RunUnitOfWork(conn, body, failureMessage, start, TUnitLandedProbe());
}

TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const QString &failureMessage, TUnitStart start)
{
    return RunUnitOfWork(
        conn, body, [&failureMessage](const mv::DbError &) { return failureMessage; }, start);
}

void RunUnitStep(mv::Connection &conn, const std::function<void(mv::Connection &)> &step)
{
    std::optional<mv::DbError> ended;
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&step](mv::Connection &conn) {
            step(conn);
            return TServiceResult::done();
        },
        [&ended](const mv::DbError &error) {
            ended = error;
            return error.message();
        });
    if (run.ok())
        return;
    // A commit that got no answer names no error of its own: its words say what is known.
    if (!ended)
        throw mv::DbError(run.message, mv::DbFailure::ConnectionLost);
    throw *ended;
}

std::function<QString(const mv::DbError &)> OwnWordsOrStep(const QString &stepMessage)
{
    return [stepMessage](const mv::DbError &error) { return error.sql().isEmpty() ? error.message() : stepMessage; };
}
