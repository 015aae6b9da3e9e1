/*
 * Proposes bill numbers and counts them on. Depending on g_iDatabaseKind, a proposal comes either
 * from the highest live number in the current period's table or from a counter per kind in the
 * settings file. Counter reads look first in a process-wide memory of refused writes and then in
 * the file, and each write updates that memory with its outcome. Reading a counter doesn't advance
 * it; a caller does that through WriteNextBillNumber.
 */
#include "fun_BillNumber.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillSave.h"
#include "Registry.h"
#include "cls_DataSet.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QHash>
#include <QMutex>

namespace {

const QString kBillIdKey = QStringLiteral("BillId");
const QString kFirstNumber = QStringLiteral("00000001");

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString BillNumberValueName(int kind)
{
    // The position is the kind less one, and the names are the keys of stored counters: reordering
    // or renaming them would detach a kind from its saved number.
    static const char *names[] = {"inputbillno",  "outputbillno", "movebillno",      "indecreasebillno", "Inventorybillno",
                                  "indentbillno", "stockbillno",  "gatheringbillno", "paymentbillno"};
    if (kind < 1 || kind > 9)
        return QString();
    return QString::fromLatin1(names[kind - 1]);
}

namespace {

// The counters this run took that the settings file refused, by the file, the key and the
// value name: the numbers go on from them until a write is kept.
struct TUnkeptCounters {
    // Guards numbers; find and keep both hold it for their whole access.
    QMutex lock;
    QHash<QString, QString> numbers;

    static QString at(const QString &key, const QString &name)
    {
        // Key and name are lowercased so that spellings differing only in case share an entry, and
        // the file path keeps counters of different settings files apart.
        return mv::Registry::filePath() + QLatin1Char('\n') + key.toLower() + QLatin1Char('\n') + name.toLower();
    }
    std::optional<QString> find(const QString &key, const QString &name)
    {
        QMutexLocker held(&lock);
        const auto found = numbers.constFind(at(key, name));
        return found == numbers.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    void keep(const QString &key, const QString &name, const QString &number, bool kept)
    {
        QMutexLocker held(&lock);
        // Once the file has accepted a number the entry must go, or it would hide the later
        // content of the file.
        if (kept)
            numbers.remove(at(key, name));
        else
            numbers.insert(at(key, name), number);
    }
};

TUnkeptCounters &unkept()
{
    static TUnkeptCounters counters;
    return counters;
}

} // namespace

QString NumberNotKeptText(const QString &failure)
{
    return failure.isEmpty() ? QString() : QStringLiteral("下一张单据号没有保存：") + failure;
}

std::optional<QString> ReadNumberCounter(const QString &key, const QString &name)
{
    // Memory comes first: after a refused write the file still holds the older number, and reading
    // that would hand out a number twice.
    if (const std::optional<QString> number = unkept().find(key, name))
        return number;
    mv::Registry reg;
    if (!reg.openKey(key, false) || !reg.valueExists(name))
        return std::nullopt;
    return reg.readString(name);
}

QString WriteNumberCounter(const QString &key, const QString &name, const QString &number)
{
    mv::Registry reg;
    const bool kept = reg.openKey(key, true) && reg.writeString(name, number);
    unkept().keep(key, name, number, kept);
    return kept ? QString() : NumberNotKeptText(reg.failure());
}

std::optional<QString> StoredNextBillNumber(int kind)
{
    const QString name = BillNumberValueName(kind);
    if (name.isEmpty())
        return std::nullopt;
    return ReadNumberCounter(kBillIdKey, name);
}

QString ReadNextBillNumber(int kind, QString &notKept)
{
    notKept.clear();
    const QString name = BillNumberValueName(kind);
    if (name.isEmpty())
        return QString();
    // An unknown kind also gives nullopt here, which is why the name is checked before a missing
    // value is taken as a counter to start.
    if (const std::optional<QString> number = StoredNextBillNumber(kind))
        return *number;
    // Never numbered here: the counter starts, and its first number is proposed whether or not
    // the settings file keeps it.
    notKept = WriteNumberCounter(kBillIdKey, name, kFirstNumber);
    return kFirstNumber;
}

QString WriteNextBillNumber(int kind, const QString &number)
{
    const QString name = BillNumberValueName(kind);
    if (name.isEmpty())
        return QString();
    return WriteNumberCounter(kBillIdKey, name, number);
}

// The maximum is by text order, so "9" outranks "10"; numbers padded to one width avoid that. Rows
// no longer live don't count.
QString GetMaxBillNumber(mv::Connection &conn, const QString &tableSuffix)
{
    const QVariant v = conn.scalar(QStringLiteral("Select Max(") + mv::textOrder(QStringLiteral("f_Djh"), conn.kind())
                                   + QStringLiteral(") as MaxDjh from ") + mv::periodTable(g_sCurPeriod, tableSuffix)
                                   + QStringLiteral(" where f_scbz='" MV_ROW_LIVE "'"));
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

bool BillNumberExists(mv::Connection &conn, const QString &tableSuffix, const QString &number)
{
    return mv::liveBillExists(conn, mv::periodTable(g_sCurPeriod, tableSuffix), number);
}

QString AllNinesText(int count, const QString &text)
{
    return text + QString(qMax(0, count), QLatin1Char('9'));
}

// Counts up the trailing digits and keeps the prefix and the width: "AB0099" splits into "AB" and
// "0099" and gives "AB0100". An empty number passes the check below, matches zero nines and gives
// "1".
QString IncrementBillNumber(const QString &number)
{
    qsizetype cut = number.size();
    while (cut > 0 && isDigit(number[cut - 1]))
        --cut;
    QString prefix = number.left(cut);
    QString digits = number.mid(cut);
    if (digits.isEmpty() && !number.isEmpty()) {
        // A number that ends in something else has no successor.
        throw EConvertError(QStringLiteral("“%1”不是有效的整数").arg(number));
    }
    const int n = int(digits.size());
    // All nines start over at the same width, "AB99" giving "AB01". Handling them before the
    // conversion means the sum below never needs an extra digit.
    if (digits == AllNinesText(n, QString()))
        return prefix + QString(qMax(0, n - 1), QLatin1Char('0')) + QLatin1Char('1');
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    // Fails when the digits exceed what 64 bits hold.
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的整数").arg(digits));
    return prefix + PadWithZeros(n, QString::number(value + 1));
}

QString PadNumericCode(const QString &code, int width)
{
    // Only the first character decides: at width 4 "1A" becomes "001A", while "A1" stays as it is.
    if (code.isEmpty() || !isDigit(code[0]) || code.size() >= width)
        return code;
    return PadWithZeros(width, code);
}

QString PadLeftWithZeros(int width, const QString &text)
{
    return PadWithZeros(width, text);
}

QString ProposeBillNumber(mv::Connection &conn, int kind, const QString &tableSuffix, QString &notKept)
{
    notKept.clear();
    // Kind 0 derives the number from the table and writes nothing, so notKept stays empty there.
    if (g_iDatabaseKind != 0)
        return ReadNextBillNumber(kind, notKept);
    const QString max = GetMaxBillNumber(conn, tableSuffix);
    return max.isEmpty() ? kFirstNumber : IncrementBillNumber(max);
}

// Tells beforehand whether IncrementBillNumber finds digits to count; a run too long for 64 bits
// can still make it throw.
bool NumberEndsInDigit(const QString &number)
{
    return !number.isEmpty() && number.back() >= QLatin1Char('0') && number.back() <= QLatin1Char('9');
}
