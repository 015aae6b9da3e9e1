/*
 * Small conversions and look-ups that the rest of the program shares: dates and delimited fields
 * as text, registry settings, the current time, error messages and amounts in Chinese capitals.
 * The text helpers answer input they cannot use with empty text or with the input itself, while
 * StrToDate and StrToDateTime throw EConvertError, whose message ErrorText passes on. The period
 * start and the store room depend on g_sCurPeriod being set. GetCurrentDateTime prefers the
 * server's clock, and GetCurPeriodStart falls back on it.
 */
#include "fun_PublicUnit.h"

#include "Database.h"
#include "Registry.h"
#include "cls_DataSet.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <cmath>

QString FormatYMDText(const QString &date, const QString &separator)
{
    // Only the length is checked, not whether these are digits or a real day: "20240305" with "-"
    // gives "2024-03-05".
    if (date.size() != 8)
        return QString(QLatin1String(""));
    return date.left(4) + separator + date.mid(4, 2) + separator + date.mid(6, 2);
}

QString KeepDigitsOnly(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString PadWithZeros(int width, const QString &text)
{
    // An empty text stays empty instead of becoming zeros, and a longer one is not cut: width 3
    // turns "7" into "007" and leaves "1234".
    if (text.isEmpty() || text.size() >= width)
        return text;
    return QString(width - text.size(), QLatin1Char('0')) + text;
}

QString ExtractField(const QString &text, QChar separator, unsigned char n)
{
    if (text.isEmpty())
        return QString(QLatin1String(""));
    if (n == 0)
        return text;
    const QStringList fields = text.split(separator);
    // Fields count from 1, so field 2 of "a,b,c" is "b". Asking for field 4 gives the whole text
    // back, not an empty one.
    if (fields.size() < int(n))
        return text;
    return fields[n - 1];
}

QString ExtractFieldsFrom(const QString &text, QChar separator, unsigned char n)
{
    if (text.isEmpty())
        return QString(QLatin1String(""));
    // Field n exists when there are at least n - 1 separators. From field 2 on, "a,b,c" gives
    // "b,c"; from field 4 on it would need three separators, has two, and comes back whole.
    if (n == 0 || text.count(separator) < int(n) - 1)
        return text;
    return text.section(separator, n - 1);
}

int CountFields(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return 0;
    // A separator of no or several characters is not searched for, and the text counts as one
    // field. Empty fields do count: "a,,b" has three.
    if (separator.size() != 1)
        return 1;
    return 1 + int(text.count(separator[0]));
}

QString StripDateSeparators(const QString &date, const QString &separator)
{
    QString s = date;
    if (!separator.isEmpty())
        s.remove(separator);
    if (s.size() != 8)
        return QString(QLatin1String(""));
    // toInt would also accept a sign or blanks, so each character has to be a plain digit first.
    // The date check after it turns away days that do not exist, such as "20240230".
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString(QLatin1String(""));
    const QDate d(s.left(4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
    return d.isValid() ? s : QString(QLatin1String(""));
}

QString GetComputerNameText()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("Unkown") : name;
}

QString ReadDBConfigValue(const QString &name)
{
    mv::Registry reg;
    if (!reg.openKey(QStringLiteral("DBConfig"), true))
        return QString(QLatin1String(""));
    return reg.readString(name);
}

bool WriteDBConfigValue(const QString &name, const QString &value)
{
    // The list routine answers with the reason for a failure, so an empty text means the value was
    // written.
    return WriteDBConfigValues({{name, value}}).isEmpty();
}

QString WriteDBConfigValues(const QList<QPair<QString, QString>> &values)
{
    QList<mv::Registry::NamedValue> named;
    for (const auto &[name, value] : values)
        named.append({name, value});
    mv::Registry reg;
    // The values are written only once the key is open, and failure() is asked on the same object
    // for whichever of the two steps went wrong.
    if (reg.openKey(QStringLiteral("DBConfig"), true) && reg.writeValues(named))
        return QString();
    return reg.failure();
}

QDateTime GetCurrentDateTime(mv::Connection &conn)
{
    // The server's clock is the one clock every desktop of a shared server database agrees
    // on; it is read as text in the program's formats, as everything else the program dates.
    if (conn.isOpen()) {
        // An empty text means the connection has no clock of its own to offer, and the desktop's
        // is used. A text that is no date makes StrToDateTime throw, so callers have to reckon
        // with EConvertError.
        if (const QString server = conn.serverNowText(); !server.isEmpty())
            return StrToDateTime(server);
    }
    QDateTime now = QDateTime::currentDateTime();
    // Stored times carry whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

QDate GetCurPeriodStart(mv::Connection &conn)
{
    try {
        const QVariant v = conn.scalar(QStringLiteral("select f_qsrq from tbxtjzq where f_jzq = ?"), {g_sCurPeriod});
        const QString s = v.toString();
        // Only the first eight characters are read, as year, month and day: "20240101" gives 1
        // January 2024. A missing row, a short text or an impossible day falls through to today.
        if (v.isValid() && s.size() >= 8) {
            bool okY, okM, okD;
            const QDate d(s.left(4).toInt(&okY), s.mid(4, 2).toInt(&okM), s.mid(6, 2).toInt(&okD));
            if (okY && okM && okD && d.isValid())
                return d;
        }
        return GetCurrentDateTime(conn).date();
    } catch (const std::exception &e) {
        // The period's start falls back to today, as when the row is missing; the reason
        // still goes to the program's log.
        qWarning("GetCurPeriodStart: %s", e.what());
    }
    // Reached after any failure above. The clock is asked once more, and if that throws too, the
    // desktop's date ends the matter, so none of these errors reaches the caller.
    try {
        return GetCurrentDateTime(conn).date();
    } catch (const std::exception &e) {
        qWarning("GetCurPeriodStart: %s", e.what());
        return QDate::currentDate();
    }
}

QString GetOperatorStoreCode(mv::Connection &conn, const QString &operatorCode)
{
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_Czyda"));
    const QVariant v = conn.scalar(QStringLiteral(" Select f_ckbm from ") + table + QStringLiteral(" where ")
                                       + mv::textEquals(QStringLiteral("f_czybm")),
                                   {operatorCode});
    // A missing operator and one without a store room both give empty text; a caller that must
    // tell them apart has to ask for the row itself.
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

QString ErrorText(const std::exception &error)
{
    // A database failure says its kind in the user's words; the driver's text and the
    // statement are for the log only.
    if (const auto *db = dynamic_cast<const mv::DbError *>(&error))
        return DatabaseFailureReason(*db);
    // Its message is already worded for the user, as in StrToDate, and is passed on unchanged.
    if (const auto *conv = dynamic_cast<const EConvertError *>(&error))
        return conv->message();
    // Any other error speaks a library's English (a range check, memory): the user reads that
    // the action did not complete, the log has its words.
    return mv::plainFailureText(error);
}

// Changes a to z and nothing else, so the length stays the same; QString's toUpper would, for one,
// turn "ß" into "SS". Codes and right names are compared in this form.
QString UpperCaseAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return out;
}

QString CleanRemark(const QString &remark, TRemarkQuote quote)
{
    QString text = remark.trimmed();
    text.replace(QLatin1Char(','), QStringLiteral("，"));
    if (quote == TRemarkQuote::FullWidth)
        text.replace(QLatin1Char('\''), QStringLiteral("＇"));
    else if (quote == TRemarkQuote::Typographic)
        text.replace(QLatin1Char('\''), QStringLiteral("’"));
    return text;
}

namespace {

// The value as the program writes a number in general form: up to 15 significant digits,
// exponent form from 10^15 up and below 10^-5. Empty for what is no number at all.
QString generalNumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    const double a = std::fabs(value);
    // Zero is kept out because it is smaller than any limit and would otherwise be written with an
    // exponent.
    if (a != 0 && (a >= 1e15 || a < 1e-5))
        return QString::number(value, 'E', 14);
    // Format 'g' switches to an exponent below 0.0001, so this narrow range is written with fixed
    // decimals and its trailing zeros cut: 0.00005 stays "0.00005".
    if (a != 0 && a < 1e-4)
        return QString::number(value, 'f', 20).remove(QRegularExpression(QStringLiteral("0+$")));
    return QString::number(value, 'g', 15);
}

} // namespace

QString AmountToChineseUpper(double value)
{
    static const QString kError = QStringLiteral("ERROR");
    const QString text = generalNumberText(value).trimmed();
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("."))
        return kError;
    int dots = 0;
    // Lets through a leading minus, digits and one point. The exponent's "E" fails here, so
    // amounts from 10^15 up, and those below 0.00001 that are not zero, give "ERROR".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (++dots > 1)
                return kError;
        } else if (c == QLatin1Char('-')) {
            if (i != 0)
                return kError;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return kError;
        }
    }
    // Fen are the amount rounded to two decimals as its figure is, so the figures on a
    // printed bill and their words never disagree.
    long long fen = 0;
    if (!RoundToUnits(value, 2, &fen))
        return kError;
    QString prefix;
    if (fen < 0) {
        prefix = QStringLiteral("负");
        fen = -fen;
    }
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // One unit for each decimal place, lowest first: eighteen in all, as many digits as
    // RoundToUnits lets through.
    static const QString units = QStringLiteral("分角圆拾佰仟万拾佰仟亿拾佰仟万拾佰仟");
    unsigned long long n = static_cast<unsigned long long>(fen);
    QString out;
    // Takes digits from the fen upwards and puts each in front. A zero digit at places 2, 6, 10
    // and 14 still leaves its unit, because 圆, 万 and 亿 close a group of four; elsewhere it leaves
    // 零. 1050.20 is 105020 fen and gives 壹仟零伍拾圆贰角零, which the steps below shorten to 壹仟零伍拾圆贰角.
    for (int p = 0; n > 0 && p < units.size(); ++p, n /= 10) {
        const int d = int(n % 10);
        if (d != 0)
            out.prepend(QString(numerals[d]) + units[p]);
        else if (p == 2 || p == 6 || p == 10 || p == 14)
            out.prepend(units[p]);
        else
            out.prepend(numerals[0]);
    }
    // One pass turns three zeros into two, hence the loop. It has to come first, because the
    // replacements after it expect a single 零 before or after a unit.
    while (out.contains(QStringLiteral("零零")))
        out.replace(QStringLiteral("零零"), QStringLiteral("零"));
    auto replaceFirst = [&out](const QString &from, const QString &to) {
        const int at = int(out.indexOf(from));
        if (at >= 0)
            out.replace(at, from.size(), to);
    };
    replaceFirst(QStringLiteral("零圆"), QStringLiteral("圆"));
    // 万 can stand in the text twice, at places 6 and 14, so this one is repeated; 圆, 亿 and 角 occur
    // once at most.
    while (out.contains(QStringLiteral("零万")))
        out.replace(QStringLiteral("零万"), QStringLiteral("万"));
    replaceFirst(QStringLiteral("零亿"), QStringLiteral("亿"));
    replaceFirst(QStringLiteral("角零"), QStringLiteral("角"));
    // Only at the end does 圆零 mean there are no jiao or fen: 100 becomes 壹佰圆整. In 5.03 the zero
    // stands for the missing jiao and stays, giving 伍圆零叁分.
    if (out.endsWith(QStringLiteral("圆零")))
        replaceFirst(QStringLiteral("圆零"), QStringLiteral("圆整"));
    // An empty group between 亿 and 万 leaves its unit behind: 100000000 has become 壹亿万圆整 by now and
    // ends as 壹亿圆整.
    replaceFirst(QStringLiteral("亿万"), QStringLiteral("亿"));
    // Zero never enters the digit loop and gives empty text, not "ERROR"; so does an amount that
    // rounds to no fen, such as 0.004.
    if (out.isEmpty())
        return QString(QLatin1String(""));
    return prefix + out;
}

QString DateToStr(const QDate &date)
{
    // An invalid date gives empty text, as QDate's toString does.
    return date.toString(ShortDateFormat);
}

QString TimeToStr(const QTime &time)
{
    return time.toString(LongTimeFormat);
}

QString DateTimeToStr(const QDateTime &dateTime)
{
    // A midnight time is left out, as the program has always written dates with no time.
    if (dateTime.time() == QTime(0, 0))
        return DateToStr(dateTime.date());
    return DateToStr(dateTime.date()) + QLatin1Char(' ') + TimeToStr(dateTime.time());
}

QDate StrToDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), ShortDateFormat);
    if (!d.isValid())
        throw EConvertError(QStringLiteral("“%1”不是有效的日期").arg(text));
    return d;
}

QDateTime StrToDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // The first format that fits the whole text wins, so a time may come with or without seconds.
    for (const QString &fmt : {ShortDateFormat + QLatin1Char(' ') + LongTimeFormat, ShortDateFormat + QLatin1Char(' ') + ShortTimeFormat,
                               ShortDateFormat + QStringLiteral(" HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid())
            return dt;
    }
    // A date alone counts as midnight, which DateTimeToStr writes back without a time.
    const QDate d = QDate::fromString(t, ShortDateFormat);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    throw EConvertError(QStringLiteral("“%1”不是有效的日期时间").arg(text));
}
