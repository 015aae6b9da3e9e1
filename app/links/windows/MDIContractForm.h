// The openers of the contract library's three windows. Each takes the right code of its
// command: the rights check (a refusal opens nothing and logs nothing), the operation-log
// entry, then one call of the library on the main connection over the main window's work
// area; the call returns when the library's window has closed, and only a call that
// returned normally writes the exit time.
#pragma once

#include "clsContract.h"

#include <QRect>
#include <QString>
#include <functional>
#include <memory>

namespace mv {
class Connection;
}

void OpenTemplateManagement(const QString &rightCode);
void OpenContractsWindow(const QString &rightCode);
void OpenContractQuery(const QString &rightCode);

// The connection and the screen rectangle (pixels) of the main window's work area, read
// before each contract call. Without a main window the rectangle is the screen's
// available area.
extern mv::Connection *ContractCallConnection;
extern QRect ContractCallRect;
void PrepareContractCall();

// The print-scheme tables and the form number of the contract query's list.
inline constexpr qint16 kContractQueryFormID = qint16(0xE11E); // -7906

// How each call gets its clsContract: the library's factory, unless a test installed
// another (an empty function puts the factory back).
using ContractFactory = std::function<std::unique_ptr<dorvell::clsContract>()>;
void SetContractFactory(ContractFactory factory);

// Installs the library's windows and registers the openers of the three commands.
void RegisterContractWindows();
