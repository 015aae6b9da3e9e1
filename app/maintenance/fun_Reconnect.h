// Renewing the server connection: the typed server, login and password are first tried on
// the server's maintenance database through a connection of their own, and only values that
// reach the server are written to the desktop's DBConfig.
#pragma once

#include <QString>

// True when a connection with these values opens on the server's maintenance database.
bool BuildReconnectString(const QString &user, const QString &password, const QString &server);

// Writes "DBServerName", "UserName" and "UserPassword" under DBConfig as typed, all three or
// none, and reloads every DBConfig value into the settings. Empty when they were written,
// else why not in the user's words (a full disk); the settings are then as they were.
[[nodiscard]] QString SaveReconnectSettings(const QString &server, const QString &user, const QString &password);
