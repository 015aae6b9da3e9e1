/*
 * Turns exceptions into words for the user: GuardedCall catches what a handler throws and shows it
 * through ShowApplicationError, while EscapedErrorText only supplies the text, handed over as a
 * callback for exceptions that got past a handler.
 */
#include "fun_ErrorDisplay.h"

#include "Database.h"
#include "GuardedApplication.h"
#include "MsgBox.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

void ShowApplicationError(const QString &text, QWidget *owner)
{
    mv::messageBox(text, g_sApplicationTitle, mv::MB_OK, mv::MB_ICONERROR, owner);
}

bool GuardedCall(const std::function<void()> &handler, QWidget *owner)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        ShowApplicationError(ErrorText(e), owner);
    } catch (...) {
        ShowApplicationError(QStringLiteral("未知错误"), owner);
    }
    return false;
}

QString EscapedErrorText(const std::exception *error)
{
    // A null error matches neither cast, so it gets the plain words too.
    const bool toldInOwnWords = dynamic_cast<const mv::DbError *>(error) || dynamic_cast<const EConvertError *>(error);
    if (!toldInOwnWords)
        return mv::plainEscapedErrorWords();
    return QStringLiteral("操作没有完成：") + ErrorText(*error);
}

void InstallEscapedErrorWords()
{
    mv::setEscapedErrorWords(&EscapedErrorText);
}
