// Small routines every part of the program calls: text and date conversions, number
// formatting by the configured decimals, field splitting, the computer name, the database
// settings in the registry (key DBConfig), the current date and time, the start of the
// current period and an operator's store room.
#pragma once

#include "fun_DecimalKind.h" // FormatWithDecimals and the routines of the decimal kinds

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <stdexcept>

namespace mv {
class Connection;
}

// A text that should read as a number or a date does not.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The text of an error as the user sees it: a database error's or a conversion's own
// message, otherwise the exception's text.
QString ErrorText(const std::exception &error);

// "YYYYMMDD" -> "YYYY" sep "MM" sep "DD"; empty unless the text has exactly 8 characters.
QString FormatYMDText(const QString &date, const QString &separator);
// The digits "0" to "9" of the text, in order.
QString KeepDigitsOnly(const QString &text);
// The text left-filled with "0" to the width; empty stays empty, longer stays unchanged.
QString PadWithZeros(int width, const QString &text);
// The n-th field (from 1) of the text split at the separator; the whole text when it has
// fewer than n fields (or n is 0); empty for an empty text.
QString ExtractField(const QString &text, QChar separator, unsigned char n);
// The n-th field and all after it, separators kept: the name of a "code name" answer, which
// may itself hold spaces. Otherwise as ExtractField (whole text when it has fewer fields).
QString ExtractFieldsFrom(const QString &text, QChar separator, unsigned char n);
// 0 for an empty text, else 1 + the number of separator characters (a separator text of
// other than one character never matches).
int CountFields(const QString &text, const QString &separator);
// The date text without its separators when that is "YYYYMMDD" of a real date; else empty.
QString StripDateSeparators(const QString &date, const QString &separator);
// The computer's network name; "Unkown" when it cannot be read.
QString GetComputerNameText();
// Values of the registry key DBConfig under the program's root (created when missing).
QString ReadDBConfigValue(const QString &name);
// Returns false when the value could not be written.
bool WriteDBConfigValue(const QString &name, const QString &value);
// Writes the values under DBConfig in one change of the settings: all of them or none. Empty
// when they were written, else why not in the user's words (a full disk).
[[nodiscard]] QString WriteDBConfigValues(const QList<QPair<QString, QString>> &values);
// Now: the server's clock while the main connection is a server database, else the local
// clock. A database error of the server query goes to the caller.
QDateTime GetCurrentDateTime(mv::Connection &conn);
// The start date of the current period (TbXtJzq.f_qsrq); today when it cannot be read.
QDate GetCurPeriodStart(mv::Connection &conn);
// f_ckbm of the operator's row in the current period's operator table; empty when none.
QString GetOperatorStoreCode(mv::Connection &conn, const QString &operatorCode);

// Upper-cases the ASCII letters a to z only, as names and values of parameters are stored.
QString UpperCaseAscii(const QString &text);

// What a remark's "'" becomes: the stock bills store the full-width "＇", the purchase bills
// and count sheets "’"; a printed head takes the stored text as it stands.
enum class TRemarkQuote { FullWidth, Typographic, Kept };
// A remark as it is stored or printed: blanks trimmed, "," replaced by the full-width "，" (a
// comma would split a field of the printed bill's grid), "'" as quote says.
QString CleanRemark(const QString &remark, TRemarkQuote quote);

// The amount as Chinese upper-case money text ("壹佰圆整"), "负" before a negative amount,
// empty for 0 and "ERROR" for what cannot be written so (10^15 and more).
QString AmountToChineseUpper(double value);

// Conversions with the program's date and time formats (InitGlobalSettings).
QString DateToStr(const QDate &date);
QString TimeToStr(const QTime &time);
QString DateTimeToStr(const QDateTime &dateTime);
// Throw EConvertError when the text is no date (and time) in those formats.
QDate StrToDate(const QString &text);
QDateTime StrToDateTime(const QString &text);
