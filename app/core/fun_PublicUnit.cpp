#include "fun_PublicUnit.h"

#include "Database.h"
#include "Registry.h"
#include "dmd_DataModule.h"
#include "var_GlobeUnit.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <string>

QString FormatYMDText(const QString &date, const QString &separator)
{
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

QString FormatWithDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString(QLatin1String(""));
    if (decimals < 0)
        decimals = 0;
    // Most values are a whole number of their last decimal (quantities, amounts in cents):
    // below 10^15 of it, the digits of that whole number are what the rounding below gives
    // (the eighteen digits differ from it by far less than half), so they are written at once.
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals < int(std::size(kScale))) {
        const double whole = std::fabs(value) * kScale[decimals];
        if (whole < 1e15 && whole == std::floor(whole)) {
            char text[40];
            char *at = text;
            if (value < 0 && whole != 0)
                *at++ = '-';
            char digits[24];
            const int count = int(std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(whole)).ptr - digits);
            const int width = std::max(count, decimals + 1);   // a "0" before the point at least
            const int zeros = width - count;
            for (int i = 0; i < width; ++i) {
                if (i == width - decimals)
                    *at++ = '.';
                *at++ = i < zeros ? '0' : digits[i - zeros];
            }
            return QString::fromLatin1(text, qsizetype(at - text));
        }
    }
    // Eighteen significant digits of the value, then rounding half away from zero at the
    // last kept decimal: what the program's number masks have always shown. Grids format
    // every cell through here, so the text is built in one character buffer.
    char sci[40];
    const char *const sciEnd =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 17).ptr;
    char digits[18];
    int count = 0;
    const char *p = sci;
    for (; p < sciEnd && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && count < 18)
            digits[count++] = *p;
    int exponent = 0;
    if (p < sciEnd) {
        ++p;
        const bool negative = p < sciEnd && *p == '-';
        if (p < sciEnd && (*p == '-' || *p == '+'))
            ++p;
        std::from_chars(p, sciEnd, exponent);
        if (negative)
            exponent = -exponent;
    }
    // The digits stand for 0.d0d1... x 10^(exponent + 1); keep those down to 10^-decimals.
    const int keep = exponent + 1 + decimals;
    std::string scaled;   // the value x 10^decimals as a whole number
    if (keep <= 0) {
        // One character, not a one-letter string: GCC 12 warns (-Wrestrict) about copying a
        // literal into the string here, wrongly.
        scaled.assign(1, (keep == 0 && digits[0] >= '5') ? '1' : '0');
    } else if (keep >= count) {
        scaled.assign(digits, std::size_t(count));
        scaled.append(std::size_t(keep - count), '0');
    } else {
        scaled.assign(digits, std::size_t(keep));
        if (digits[keep] >= '5') {
            int at = int(scaled.size()) - 1;
            while (at >= 0 && scaled[std::size_t(at)] == '9') {
                scaled[std::size_t(at)] = '0';
                --at;
            }
            if (at < 0)
                scaled.insert(scaled.begin(), '1');
            else
                ++scaled[std::size_t(at)];
        }
    }
    std::size_t lead = 0;
    while (lead + 1 < scaled.size() && scaled[lead] == '0')
        ++lead;
    scaled.erase(0, lead);
    if (scaled.size() < std::size_t(decimals) + 1)
        scaled.insert(0, std::size_t(decimals) + 1 - scaled.size(), '0');
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;
    std::string text;
    text.reserve(scaled.size() + 2);
    if (value < 0 && !zero)
        text += '-';
    const std::size_t whole = scaled.size() - std::size_t(decimals);
    text.append(scaled, 0, whole);
    if (decimals > 0) {
        text += '.';
        text.append(scaled, whole, std::string::npos);
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString PadWithZeros(int width, const QString &text)
{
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
    if (fields.size() < int(n))
        return text;
    return fields[n - 1];
}

QString ExtractFieldsFrom(const QString &text, QChar separator, unsigned char n)
{
    if (text.isEmpty())
        return QString(QLatin1String(""));
    if (n == 0 || text.count(separator) < int(n) - 1)
        return text;
    return text.section(separator, n - 1);
}

int CountFields(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return 0;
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
    mv::Registry reg;
    if (!reg.openKey(QStringLiteral("DBConfig"), true))
        return false;
    return reg.writeString(name, value);
}

QDateTime GetCurrentDateTime()
{
    // The server's clock is the one clock every desktop of a shared server database agrees
    // on; it is read as text in the program's formats, as everything else the program dates.
    if (DM && DM->g_conn.isOpen()) {
        if (const QString server = DM->g_conn.serverNowText(); !server.isEmpty())
            return StrToDateTime(server);
    }
    QDateTime now = QDateTime::currentDateTime();
    // Stored times carry whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

QDate GetCurPeriodStart()
{
    try {
        const QVariant v = MainConnection().scalar(
            QStringLiteral("select f_qsrq from tbxtjzq where f_jzq = ?"), {g_sCurPeriod});
        const QString s = v.toString();
        if (v.isValid() && s.size() >= 8) {
            bool okY, okM, okD;
            const QDate d(s.left(4).toInt(&okY), s.mid(4, 2).toInt(&okM), s.mid(6, 2).toInt(&okD));
            if (okY && okM && okD && d.isValid())
                return d;
        }
        return GetCurrentDateTime().date();
    } catch (const std::exception &e) {
        // The period's start falls back to today, as when the row is missing; the reason
        // still goes to the program's log.
        qWarning("GetCurPeriodStart: %s", e.what());
    }
    try {
        return GetCurrentDateTime().date();
    } catch (const std::exception &e) {
        qWarning("GetCurPeriodStart: %s", e.what());
        return QDate::currentDate();
    }
}

QString GetOperatorStoreCode(const QString &operatorCode)
{
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_Czyda"));
    const QVariant v = MainConnection().scalar(
        QStringLiteral(" Select f_ckbm from ") + table + QStringLiteral(" where ")
            + mv::textEquals(QStringLiteral("f_czybm")),
        {operatorCode});
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

QString ErrorText(const std::exception &error)
{
    // A failure the database layer recognises (the server gone, a full disk) says so in the
    // user's words; the statement itself is for the log only.
    if (const auto *db = dynamic_cast<const mv::DbError *>(&error))
        return db->userMessage().isEmpty() ? db->message() : db->userMessage();
    if (const auto *conv = dynamic_cast<const EConvertError *>(&error))
        return conv->message();
    return QString::fromLocal8Bit(error.what());
}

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
    if (a != 0 && (a >= 1e15 || a < 1e-5))
        return QString::number(value, 'E', 14);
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
    // Fen are counted in extended precision and a half goes to the even neighbour, so the
    // figures on a printed bill and their words never disagree.
    const QByteArray ascii = text.toLatin1();
    long double fen = std::nearbyintl(std::strtold(ascii.constData(), nullptr) * 100.0L);
    QString prefix;
    if (fen < 0) {
        prefix = QStringLiteral("负");
        fen = -fen;
    }
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角圆拾佰仟万拾佰仟亿拾佰仟万拾佰仟");
    unsigned long long n = static_cast<unsigned long long>(fen);
    QString out;
    for (int p = 0; n > 0 && p < units.size(); ++p, n /= 10) {
        const int d = int(n % 10);
        if (d != 0)
            out.prepend(QString(numerals[d]) + units[p]);
        else if (p == 2 || p == 6 || p == 10 || p == 14)
            out.prepend(units[p]);
        else
            out.prepend(numerals[0]);
    }
    while (out.contains(QStringLiteral("零零")))
        out.replace(QStringLiteral("零零"), QStringLiteral("零"));
    auto replaceFirst = [&out](const QString &from, const QString &to) {
        const int at = int(out.indexOf(from));
        if (at >= 0)
            out.replace(at, from.size(), to);
    };
    replaceFirst(QStringLiteral("零圆"), QStringLiteral("圆"));
    while (out.contains(QStringLiteral("零万")))
        out.replace(QStringLiteral("零万"), QStringLiteral("万"));
    replaceFirst(QStringLiteral("零亿"), QStringLiteral("亿"));
    replaceFirst(QStringLiteral("角零"), QStringLiteral("角"));
    if (out.endsWith(QStringLiteral("圆零")))
        replaceFirst(QStringLiteral("圆零"), QStringLiteral("圆整"));
    replaceFirst(QStringLiteral("亿万"), QStringLiteral("亿"));
    if (out.isEmpty())
        return QString(QLatin1String(""));
    return prefix + out;
}

QString DateToStr(const QDate &date)
{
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
    for (const QString &fmt : {ShortDateFormat + QLatin1Char(' ') + LongTimeFormat,
                               ShortDateFormat + QLatin1Char(' ') + ShortTimeFormat,
                               ShortDateFormat + QStringLiteral(" HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, fmt);
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t, ShortDateFormat);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    throw EConvertError(QStringLiteral("“%1”不是有效的日期时间").arg(text));
}
