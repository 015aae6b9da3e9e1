// The boxes of the data side's routines. The rights check, the opening and the dropping of
// the database tell what the user reads as messages (TUserMessage); the windows call them
// through these routines, which show each message in a box as it comes.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>

class QWidget;

// Shows the message in a box with its caption and icon (the OK button only).
void ShowUserMessage(const TUserMessage &message);
// The same over a window of its own (a dialog that stays open under its message).
void ShowUserMessageOver(const TUserMessage &message, QWidget *owner);

// The routines of fun_SQLPublic with their messages shown.
bool CheckRight(const QString &rightCode);
void ShowNoDatabaseMessage();
bool OpenDatabase();
bool DropDatabase(const QString &name);
