#include "fun_UnitOfWork.h"

#include "Database.h"

#include <QDebug>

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

TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const std::function<QString(const mv::DbError &)> &failureMessage, TUnitStart start)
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
    } catch (const mv::DbError &e) {
        qWarning().noquote() << "unit of work failed:" << e.logText();
        return TServiceResult::failed(DatabaseFailureMessage(e, failureMessage(e)));
    } catch (const std::exception &e) {
        // A value the statements could not take (a text that is no number): the body's
        // transaction is rolled back all the same.
        const mv::DbError error(QString::fromLocal8Bit(e.what()));
        qWarning().noquote() << "unit of work failed:" << error.message();
        return TServiceResult::failed(failureMessage(error));
    }
    return result;
}

TServiceResult RunUnitOfWork(mv::Connection &conn, const std::function<TServiceResult(mv::Connection &)> &body,
                             const QString &failureMessage, TUnitStart start)
{
    return RunUnitOfWork(
        conn, body, [&failureMessage](const mv::DbError &) { return failureMessage; }, start);
}

std::function<QString(const mv::DbError &)> OwnWordsOrStep(const QString &stepMessage)
{
    return [stepMessage](const mv::DbError &error) { return error.sql().isEmpty() ? error.message() : stepMessage; };
}
