/*
 * Puts the data side's messages into boxes. The wrappers for the rights check, the opening and the
 * dropping call the overload that takes a connection, passing the main connection and
 * ShowUserMessage as the callback, and return its answer unchanged.
 */
#include "fun_UserMessages.h"

#include "MsgBox.h"
#include "fun_SQLPublic.h"
#include "dmd_DataModule.h"

void ShowUserMessage(const TUserMessage &message)
{
    ShowUserMessageOver(message, nullptr);
}

void ShowUserMessageOver(const TUserMessage &message, QWidget *owner)
{
    // Stands for an icon value outside the three cases.
    int icon = mv::MB_ICONNONE;
    switch (message.icon) {
    case TUserMessage::None: icon = mv::MB_ICONNONE; break;
    case TUserMessage::Information: icon = mv::MB_ICONINFORMATION; break;
    case TUserMessage::Error: icon = mv::MB_ICONERROR; break;
    }
    mv::messageBox(message.text, message.caption, mv::MB_OK, icon, owner);
}

bool CheckRight(const QString &rightCode)
{
    return CheckRight(MainConnection(), rightCode, ShowUserMessage);
}

void ShowNoDatabaseMessage()
{
    ShowUserMessage(NoDatabaseMessage());
}

bool OpenDatabase()
{
    return OpenDatabase(MainConnection(), ShowUserMessage);
}

bool DropDatabase(const QString &name)
{
    return DropDatabase(MainConnection(), name, ShowUserMessage);
}
