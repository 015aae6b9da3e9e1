/*
 * Tries typed connection values and, in a separate call, writes them to the configuration.
 * SaveReconnectSettings does not test the values itself, so BuildReconnectString has to succeed
 * first.
 */
#include "fun_Reconnect.h"

#include "Database.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <utility>

namespace {

// The connection data of the typed values, read the way the settings' own are read.
mv::ServerParams typedParams(const QString &user, const QString &password, const QString &server)
{
    // The parameters are built from these globals, so they hold the typed values for the length of
    // one call and are then put back. Nothing may return between the swap and the last assignment.
    const QString oldServer = std::exchange(g_sServerName, server);
    const QString oldUser = std::exchange(g_sDBUser, user);
    const QString oldPassword = std::exchange(g_sDBPassword, password);
    const mv::ServerParams params = ServerParamsForDatabase(QString());
    g_sServerName = oldServer;
    g_sDBUser = oldUser;
    g_sDBPassword = oldPassword;
    return params;
}

} // namespace

bool BuildReconnectString(const QString &user, const QString &password, const QString &server)
{
    mv::Connection adoc(QStringLiteral("mv_reconnect_test"));
    const bool ok = adoc.openServer(typedParams(user, password, server));
    adoc.close();
    return ok;
}

QString SaveReconnectSettings(const QString &server, const QString &user, const QString &password)
{
    const QString failure = WriteDBConfigValues(
        {{QStringLiteral("DBServerName"), server}, {QStringLiteral("UserName"), user}, {QStringLiteral("UserPassword"), password}});
    // The reload runs whether or not the write worked.
    LoadDBConfig();
    return failure;
}
