// Kits of materials (tb<period>_TCda, their contents tb<period>_TCnr) as the kit window keeps
// them, without the window: a kit is created, renamed, filled and deleted each in one
// transaction on the main connection; a failure leaves the tables as they were and says
// so.
#pragma once

#include "fun_ServiceResult.h"

#include <QList>
#include <QString>

namespace mv {
class Connection;
}

struct TKitHead {
    QString code;
    QString name;
};

// One line of a kit as the window's grid holds it: material code, its name, the quantity of
// one kit as text.
struct TKitLine {
    QString code;
    QString name;
    QString quantity;
};

namespace KitService {

// Every kit in code order.
QList<TKitHead> Kits(mv::Connection &conn, const QString &period);
// The kit's lines whose material is still in the material archive, each quantity with the
// quantity decimals. Database errors throw.
QList<TKitLine> Content(mv::Connection &conn, const QString &period, const QString &kitCode);
bool KitCodeExists(mv::Connection &conn, const QString &period, const QString &code);

// A new kit: the code 1 to 8 digits, not stored yet ("套件编码<code>已存在，请检查！"); the
// name at most 40 characters.
TServiceResult Create(mv::Connection &conn, const QString &period, const QString &code, const QString &name);
// A new name for a stored kit.
TServiceResult Rename(mv::Connection &conn, const QString &period, const QString &code, const QString &name);
// The kit and its contents.
TServiceResult Delete(mv::Connection &conn, const QString &period, const QString &code);

// The first material code that stands in two lines ("" when none); lines without a code do
// not count.
QString DuplicateCode(mv::Connection &conn, const QList<TKitLine> &lines);
// The quantity text as a number; false for a text that is not (yet) one, such as "." or "-".
bool ParseQuantity(const QString &text, double *value);
// The kit's contents replaced by the lines that have both a code and a quantity. Refused
// with "存在重复的商品编码<code>，请检查！" for a material in two lines.
TServiceResult SaveContent(mv::Connection &conn, const QString &period, const QString &kitCode, const QList<TKitLine> &lines);

} // namespace KitService
