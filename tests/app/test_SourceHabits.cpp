// Scans the program's sources for two habits the compiler cannot hold them to:
//  - a database failure caught in a handler reaches the user only through the words of its
//    kind (DatabaseFailureMessage, DatabaseFailureReason, ErrorText...): the handler's error's
//    own text (message(), what()) goes to the log only, and the driver's text of a QSqlError
//    (lastError().text(), databaseText(), driverText()) nowhere but the database layer;
//  - a transaction is begun only by the unit-of-work runner and the ledger, so every write has
//    the runner's retries and words;
//  - the open end date and the preset operator's code are written out only in the header that
//    names them, so a reader meets their names wherever the program uses them.
//  - a service takes the connection it is handed: no file of a service library reaches for the
//    program's connection (MainConnection(), DM->g_conn), no parameter defaults to it, and none
//    includes the header that declares it (dmd_DataModule.h; data sets have cls_DataSet.h).
// The few places that do otherwise for a reason stand in the lists below with that reason.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString kAppDir = QStringLiteral(MORVANE_APP_DIR);
const QString kSourceDir = QStringLiteral(MORVANE_SOURCE_DIR);

struct TSource {
    QString path; // relative to the folder read
    QString text;
};

QList<TSource> sourcesUnder(const QString &dir)
{
    QList<TSource> sources;
    QDirIterator it(dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        sources.append({QDir(dir).relativeFilePath(file), QString::fromUtf8(f.readAll())});
    }
    return sources;
}

QList<TSource> appSources()
{
    return sourcesUnder(kAppDir);
}

// Every folder of the program's own code, relative to the source tree (tests and benchmarks
// are not program code).
QList<TSource> programSources()
{
    QList<TSource> sources;
    for (const char *folder : {"app", "platform", "publib", "contracts", "tcplib", "printengine"})
        for (TSource s : sourcesUnder(kSourceDir + QLatin1Char('/') + QLatin1String(folder))) {
            s.path = QLatin1String(folder) + QLatin1Char('/') + s.path;
            sources.append(s);
        }
    return sources;
}

// Whether the quote at a position separates the digits of a number (1'000, 0xFF'FF) rather
// than opening a character literal (u'0', 'x'): the word before it begins with a digit.
bool inNumber(const QString &text, qsizetype at)
{
    qsizetype from = at;
    while (from > 0 && (text[from - 1].isLetterOrNumber() || text[from - 1] == QLatin1Char('_') || text[from - 1] == QLatin1Char('\'')))
        --from;
    return from < at && text[from].isDigit();
}

// The text with its comments blanked out (line breaks kept, so lines still count); string and
// character literals stay as they are.
QString withoutComments(const QString &text)
{
    QString out = text;
    enum { Code, Line, Block, Str, Chr, Raw } state = Code;
    QString rawEnd; // )delimiter" of the raw string being read
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
            } else if (c == QLatin1Char('"') && i > 0 && out[i - 1] == QLatin1Char('R') && out.indexOf(QLatin1Char('('), i) > i) {
                const qsizetype open = out.indexOf(QLatin1Char('('), i);
                rawEnd = QLatin1Char(')') + out.mid(i + 1, open - i - 1) + QLatin1Char('"');
                state = Raw;
                i = open;
            } else if (c == QLatin1Char('"')) {
                state = Str;
            } else if (c == QLatin1Char('\'') && !inNumber(out, i)) {
                state = Chr;
            }
            break;
        case Line:
            if (c == QLatin1Char('\n'))
                state = Code;
            else
                out[i] = QLatin1Char(' ');
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                state = Code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        case Str:
        case Chr:
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == (state == Str ? QLatin1Char('"') : QLatin1Char('\'')))
                state = Code;
            break;
        case Raw:
            if (out.mid(i, rawEnd.size()) == rawEnd) {
                i += rawEnd.size() - 1;
                state = Code;
            }
            break;
        }
    }
    return out;
}

int lineOf(const QString &text, qsizetype at)
{
    return int(text.left(at).count(QLatin1Char('\n'))) + 1;
}

// The statement around a position: from the end of the one before to its own ';'.
QString statementAt(const QString &text, qsizetype at)
{
    qsizetype from = at;
    while (from > 0 && text[from - 1] != QLatin1Char(';') && text[from - 1] != QLatin1Char('{') && text[from - 1] != QLatin1Char('}'))
        --from;
    qsizetype to = text.indexOf(QLatin1Char(';'), at);
    return text.mid(from, (to < 0 ? text.size() : to) - from);
}

// The end of the block that opens at the first '{' from a position.
qsizetype blockEnd(const QString &text, qsizetype from)
{
    qsizetype open = text.indexOf(QLatin1Char('{'), from);
    if (open < 0)
        return text.size();
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('{'))
            ++depth;
        else if (text[i] == QLatin1Char('}') && --depth == 0)
            return i;
    }
    return text.size();
}

// Skips the blanks and one balanced (...) from a position; returns the position after it, or
// -1 when there is none.
qsizetype afterParentheses(const QString &text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    if (at >= text.size() || text[at] != QLatin1Char('('))
        return -1;
    int depth = 0;
    for (; at < text.size(); ++at) {
        if (text[at] == QLatin1Char('('))
            ++depth;
        else if (text[at] == QLatin1Char(')') && --depth == 0)
            return at + 1;
    }
    return -1;
}

// Whether a statement (comments blanked) does nothing but log: after any if/else that guards
// it, it begins with a logging call, and hands nothing elsewhere on the way (no comma operator,
// no assignment, no choice at its own level), so the text it logs goes to the log only.
bool isLogging(const QString &statement)
{
    QString s = statement.trimmed();
    static const QRegularExpression guard(QStringLiteral("^(?:else\\b\\s*|(?:if|while|for)\\s*(?=\\())"));
    for (auto g = guard.match(s); g.hasMatch(); g = guard.match(s)) {
        qsizetype rest = g.capturedEnd();
        if (!g.captured().startsWith(QLatin1String("else"))) {
            rest = afterParentheses(s, rest);
            if (rest < 0)
                return false;
        }
        s = s.mid(rest).trimmed();
    }
    static const QRegularExpression log(QStringLiteral("^qC?(?:Warning|Debug|Critical|Info)\\b"));
    if (!log.match(s).hasMatch())
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"')) { // a string literal says nothing of where the text goes
            for (++i; i < s.size() && s[i] != QLatin1Char('"'); ++i)
                if (s[i] == QLatin1Char('\\'))
                    ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        } else if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char('?'))) {
            return false;
        } else if (depth == 0 && c == QLatin1Char('=')) {
            const QChar before = i > 0 ? s[i - 1] : QChar();
            const QChar after = i + 1 < s.size() ? s[i + 1] : QChar();
            if (after == QLatin1Char('='))
                ++i; // ==
            else if (before != QLatin1Char('=') && before != QLatin1Char('!') && before != QLatin1Char('<') && before != QLatin1Char('>'))
                return false;
        }
    }
    return true;
}

// Where a caught error's own text may still be handed on, and why: a file, or a file and a
// part of the statement that hands it on.
struct TAllowed {
    const char *path;
    const char *statement; // empty: the whole file
};
const TAllowed kOwnTextAllowed[] = {
    // The runner and the helpers that turn an error into the user's words: the own words of
    // an error the program raised without a statement.
    {"core/fun_UnitOfWork.cpp", ""},
    // The words of a conversion error are the program's own; a database error goes through
    // DatabaseFailureReason.
    {"core/fun_PublicUnit.cpp", ""},
    // The server failure noted for the connection dialog: its kind decided from the driver's
    // words, its user words the error's kind, the driver's words the log's.
    {"core/fun_SQLPublic.cpp", ""},
    // The upgrade's line for the log (the window writes it with qWarning).
    {"maintenance/fun_SchemaUpgrade.cpp", "result.error ="},
    // The backup's own words for a file of the archive not written (raised without a
    // statement, with the folder and the reason in Chinese); a database failure goes through
    // MaintenanceFailureText.
    {"maintenance/fun_PeriodBackup.cpp", "ownWords ?"},
};

bool ownTextAllowed(const QString &path, const QString &statement)
{
    for (const TAllowed &a : kOwnTextAllowed)
        if (path == QLatin1String(a.path) && statement.contains(QLatin1String(a.statement)))
            return true;
    return false;
}

// Where a transaction may be begun other than by the runner, and why.
const QSet<QString> kTransactionAllowed = {
    QStringLiteral("core/fun_UnitOfWork.cpp"),
    // A statistics search's work tables live in one transaction of its own, which it rolls back:
    // nothing of it is kept.
    QStringLiteral("stats/fun_StatSearch.h"),
};

// The errors the program raises with the user's own words, never with a driver's: a caught one's
// text may be shown.
const QSet<QString> kOwnWordsErrors = {
    // A bill save's refusals (a number in use, a stored bill changed, the stock short).
    QStringLiteral("TBillRefused"),
    QStringLiteral("TStockRefused"),
    // The exchange's settings file that cannot be read or written, named with its path.
    QStringLiteral("ERegistryError"),
};

// The names a source gives a QSqlError it keeps: declared of that type (a variable, a copy, a
// parameter), or with auto from a lastError() or from another such name.
QSet<QString> keptSqlErrors(const QString &code)
{
    static const QRegularExpression declared(QStringLiteral("\\bQSqlError\\s*(?:const\\s*)?[&*]?\\s*(\\w+)\\s*[=({;,)]"));
    static const QRegularExpression fromLastError(QStringLiteral("\\bauto\\s*[&*]?\\s*(\\w+)\\s*=[^;]*\\blastError\\s*\\(\\s*\\)\\s*;"));
    QSet<QString> names;
    for (const QRegularExpression *re : {&declared, &fromLastError})
        for (auto m = re->globalMatch(code); m.hasNext();)
            names.insert(m.next().captured(1));
    for (qsizetype before = -1; before != names.size();) {
        before = names.size();
        for (const QString &name : QSet<QString>(names)) {
            const QRegularExpression copy(
                QStringLiteral("\\b(?:auto|QSqlError)\\s*[&*]?\\s*(\\w+)\\s*(?:=\\s*|\\(\\s*|\\{\\s*)%1\\s*[;)}]").arg(name));
            for (auto m = copy.globalMatch(code); m.hasNext();)
                names.insert(m.next().captured(1));
        }
    }
    return names;
}

// The arguments of the call whose '(' (or '{') is at a position.
// Where each argument of the call whose '(' (or '{') is at a position begins and ends; a
// comma or bracket inside a literal separates nothing.
QList<QPair<qsizetype, qsizetype>> argumentSpans(const QString &code, qsizetype open)
{
    QList<QPair<qsizetype, qsizetype>> args;
    qsizetype from = open + 1;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            for (++i; i < code.size() && code[i] != QLatin1Char('"'); ++i)
                if (code[i] == QLatin1Char('\\'))
                    ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                args.append({from, i});
                break;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args.append({from, i});
            from = i + 1;
        }
    }
    return args;
}

// The arguments of the call whose '(' (or '{') is at a position.
QStringList callArguments(const QString &code, qsizetype open)
{
    QStringList args;
    for (const auto &a : argumentSpans(code, open))
        args << code.mid(a.first, a.second - a.first).trimmed();
    return args;
}

// Where a source shows a failure in the driver's words or in a caught error's own words
// instead of its kind's: each as "path:line: what".
QStringList ownWordsFindings(const TSource &s)
{
    // A caught error of any type, by reference or by value, or one handed to a function or a
    // lambda (the failure words of a unit of work).
    static const QRegularExpression caught(
        QStringLiteral("\\bcatch\\s*\\(\\s*(?:const\\s+)?([\\w:]+)\\s*(?:const\\s*)?(?:[&*]+\\s*|\\s+)(\\w+)\\s*\\)|"
                       "\\b((?:mv::)?(?:DbError|CommitOutcomeUnknown)|std::(?:exception|runtime_error|logic_error|invalid_"
                       "argument|out_of_range|system_error))\\s*(?:const\\s*)?(?:&\\s*|\\s+)(\\w+)\\s*[,)]"));
    static const QRegularExpression driverText(
        QStringLiteral("lastError\\s*\\(\\s*\\)\\s*(?:\\.|->)\\s*text\\s*\\(\\)|\\bdatabaseText\\s*\\(\\)|\\bdriverText\\s*\\(\\)"));
    // An error made on the spot to be told in the words of its kind: with no kind and no
    // statement its words are the text it is made of, which must then be the program's own.
    static const QRegularExpression wrapped(QStringLiteral(
        "\\b(?:DatabaseFailureReason|DatabaseFailureMessage|ErrorText)\\s*\\(\\s*(?:mv::)?(?:DbError|CommitOutcomeUnknown)\\s*(?=[({])"));
    static const QRegularExpression ownLiteral(
        QStringLiteral("^(?:QStringLiteral\\s*\\(|QLatin1String\\s*\\(|u?\"|tr\\s*\\(|QObject::tr\\s*\\()"));
    const QString code = withoutComments(s.text);
    QStringList found;
    const auto note = [&](qsizetype at, const QString &what) {
        found << QStringLiteral("%1:%2: %3").arg(s.path).arg(lineOf(code, at)).arg(what);
    };
    for (auto m = driverText.globalMatch(code); m.hasNext();) {
        const qsizetype at = m.next().capturedStart();
        if (!isLogging(statementAt(code, at)))
            note(at, QStringLiteral("driver's text"));
    }
    for (const QString &name : keptSqlErrors(code)) {
        const QRegularExpression text(QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*text\\s*\\(\\)").arg(name));
        for (auto m = text.globalMatch(code); m.hasNext();) {
            const qsizetype at = m.next().capturedStart();
            if (!isLogging(statementAt(code, at)))
                note(at, QStringLiteral("driver's text of a kept QSqlError"));
        }
    }
    for (auto m = wrapped.globalMatch(code); m.hasNext();) {
        const auto hit = m.next();
        const QStringList args = callArguments(code, hit.capturedEnd());
        if (args.size() == 1 && !ownLiteral.match(args.first()).hasMatch())
            note(hit.capturedStart(), QStringLiteral("a text made into an error to be told as its own words"));
    }
    for (auto m = caught.globalMatch(code); m.hasNext();) {
        const auto c = m.next();
        // A declaration without a body has nothing to look at.
        const qsizetype open = code.indexOf(QLatin1Char('{'), c.capturedEnd());
        const qsizetype semicolon = code.indexOf(QLatin1Char(';'), c.capturedEnd());
        if (open < 0 || (semicolon >= 0 && semicolon < open))
            continue;
        const bool inCatch = !c.captured(1).isEmpty();
        const QString type = inCatch ? c.captured(1) : c.captured(3);
        if (kOwnWordsErrors.contains(type.mid(type.lastIndexOf(QLatin1Char(':')) + 1)))
            continue;
        const qsizetype end = blockEnd(code, c.capturedEnd());
        const QString name = inCatch ? c.captured(2) : c.captured(4);
        const QRegularExpression own(QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*(?:message|what)\\s*\\(\\)").arg(name));
        for (auto u = own.globalMatch(code.mid(c.capturedEnd(), end - c.capturedEnd())); u.hasNext();) {
            const qsizetype at = c.capturedEnd() + u.next().capturedStart();
            const QString statement = statementAt(code, at);
            if (!isLogging(statement) && !ownTextAllowed(s.path, statement))
                note(at, QStringLiteral("a caught error's own text"));
        }
    }
    found.removeDuplicates();
    return found;
}

TEST(SourceHabits, CaughtErrorsReachTheUserInTheWordsOfTheirKind)
{
    QStringList found;
    const QList<TSource> sources = appSources();
    ASSERT_FALSE(sources.isEmpty()) << "no sources under " << kAppDir.toStdString();
    for (const TSource &s : sources)
        found << ownWordsFindings(s);
    EXPECT_TRUE(found.isEmpty()) << "a failure shown in the driver's words instead of its kind's "
                                    "(DatabaseFailureMessage, DatabaseFailureReason, ErrorText):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

TEST(SourceHabits, TransactionsAreBegunByTheUnitOfWorkRunner)
{
    static const QRegularExpression begun(QStringLiteral("\\bmv::Transaction\\b|\\bTransaction::afresh\\b"));
    QStringList found;
    QSet<QString> allowedAndUsed;
    for (const TSource &s : appSources()) {
        if (s.path.startsWith(QLatin1String("ledger/")))
            continue;
        for (auto m = begun.globalMatch(s.text); m.hasNext();) {
            const qsizetype at = m.next().capturedStart();
            // Comments that name the guard are no use of it.
            const qsizetype lineStart = s.text.lastIndexOf(QLatin1Char('\n'), at) + 1;
            if (s.text.mid(lineStart, at - lineStart).contains(QLatin1String("//")))
                continue;
            if (kTransactionAllowed.contains(s.path))
                allowedAndUsed.insert(s.path);
            else
                found << QStringLiteral("%1:%2").arg(s.path).arg(lineOf(s.text, at));
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "a transaction begun outside RunUnitOfWork:\n" << found.join(QLatin1Char('\n')).toStdString();
    // The list stays as short as the sources allow.
    for (const QString &path : kTransactionAllowed)
        EXPECT_TRUE(allowedAndUsed.contains(path)) << path.toStdString() << " no longer begins a transaction: take it off the list";
}

// The header that names the fixed values, relative to the source tree.
const QString kFixedValuesHeader = QStringLiteral("app/core/FixedValues.h");

TEST(SourceHabits, FixedValuesAreWrittenOnlyWhereTheyAreNamed)
{
    // The open end date and the preset operator's code (and password) as a number of their
    // own, in a string or in the code.
    static const QRegularExpression bare(QStringLiteral("(?<![\\w.])(?:99999999|739)(?![\\w.])"));
    QStringList found;
    const QList<TSource> sources = programSources();
    ASSERT_FALSE(sources.isEmpty()) << "no sources under " << kSourceDir.toStdString();
    for (const TSource &s : sources) {
        if (s.path == kFixedValuesHeader)
            continue;
        const QString code = withoutComments(s.text);
        for (auto m = bare.globalMatch(code); m.hasNext();) {
            const auto hit = m.next();
            found << QStringLiteral("%1:%2: %3").arg(s.path).arg(lineOf(code, hit.capturedStart())).arg(hit.captured());
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "a fixed value written out instead of named (MV_OPEN_END_DATE, MV_PRESET_OPERATOR, "
                                    "MV_PRESET_PASSWORD in "
                                 << kFixedValuesHeader.toStdString() << "):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// Every benchmark's main keeps freed memory as the program's main block does
// (mv::keepFreedMemory, directly or through RunProgramBenchmarks), or its figures measure a
// heap the program never has.
TEST(SourceHabits, EveryBenchmarkKeepsFreedMemoryAsTheProgramDoes)
{
    static const QRegularExpression main(QStringLiteral("\\bint\\s+main\\s*\\("));
    static const QRegularExpression keeps(
        QStringLiteral("\\bkeepFreedMemory\\s*\\(\\s*\\)|\\bRunProgramBenchmarks\\s*(?:<[^;>]*>)?\\s*\\("));
    QStringList found;
    int mains = 0;
    for (const TSource &s : sourcesUnder(kSourceDir + QStringLiteral("/bench"))) {
        const QString code = withoutComments(s.text);
        const auto m = main.match(code);
        if (!m.hasMatch())
            continue;
        ++mains;
        if (!keeps.match(code.mid(m.capturedStart(), blockEnd(code, m.capturedEnd()) - m.capturedStart())).hasMatch())
            found << s.path;
    }
    EXPECT_GT(mains, 0) << "no benchmark found under " << kSourceDir.toStdString() << "/bench";
    EXPECT_TRUE(found.isEmpty()) << "a benchmark's main that does not call mv::keepFreedMemory():\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The comment blanking itself: a value in a comment is no use of it, one in a literal is.
TEST(SourceHabits, CommentsAreBlankedAndLiteralsKept)
{
    const QString text = QStringLiteral("a = 1'000'000 + u'\"'; // \"x\" 739\n"
                                        "b = \"/* 739 */\"; /* 'c' \n 739 */ d = '\\''; e = R\"s(// 739)s\"; f = \"\\\"//\";");
    const QString blanked = withoutComments(text);
    EXPECT_EQ(blanked.size(), text.size());
    EXPECT_EQ(blanked.count(QStringLiteral("739")), 2) << blanked.toStdString();
    EXPECT_TRUE(blanked.contains(QStringLiteral("\"/* 739 */\""))) << blanked.toStdString();
    EXPECT_TRUE(blanked.contains(QStringLiteral("R\"s(// 739)s\""))) << blanked.toStdString();
    EXPECT_EQ(blanked.count(QLatin1Char('\n')), 2);
    EXPECT_TRUE(blanked.endsWith(QStringLiteral("f = \"\\\"//\";"))) << blanked.toStdString();
}

// Whether the file belongs to a service library: the nearest folder above it with a
// CMakeLists.txt declares the library with mv_add_service_library. The windows folders, the
// controls and the program's main block are libraries of their own without it.
bool isServiceFile(const QString &path)
{
    static QHash<QString, bool> folders;
    for (QString folder = QFileInfo(path).path(); !folder.isEmpty();) {
        const QString list = QDir(kAppDir).filePath(folder == QLatin1String(".") ? QStringLiteral("CMakeLists.txt")
                                                                                 : folder + QStringLiteral("/CMakeLists.txt"));
        if (QFile::exists(list)) {
            if (!folders.contains(folder)) {
                QFile f(list);
                folders.insert(folder, f.open(QIODevice::ReadOnly) && f.readAll().contains("mv_add_service_library("));
            }
            return folders.value(folder);
        }
        if (folder == QLatin1String("."))
            break;
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        folder = slash < 0 ? QStringLiteral(".") : folder.left(slash);
    }
    return false;
}

// What a service file may not reach for: the program's connection, or the program's data
// sets bound to it (the main data module's g_ads, the archive data module).
enum class TReach { ProgramConnection, ProgramDataSet };

struct TReachFinding {
    TReach reach;
    QString text; // "path:line: what"
};

// Where a service file reaches past the connection it is handed; nothing for other files.
QList<TReachFinding> reachFindings(const TSource &s)
{
    static const QRegularExpression reach(
        QStringLiteral("(?<header>\\bdmd_DataModule\\.h\\b|\\bTDM\\b)|"
                       "(?<conn>(?<default>=\\s*)?\\bMainConnection\\s*\\(\\s*\\)|\\bDM\\s*->\\s*g_conn\\b)|"
                       "(?<sets>\\bDM\\s*->\\s*g_ads\\b|\\bCreatePOSDM\\s*\\(|\\bT?POSDM\\b|#\\s*include\\s*[\"<][^\">]*"
                       "dmd_ArchivesDataModule\\.h)"));
    QList<TReachFinding> found;
    if (!isServiceFile(s.path))
        return found;
    const QString code = withoutComments(s.text);
    for (auto m = reach.globalMatch(code); m.hasNext();) {
        const auto hit = m.next();
        const qsizetype at = hit.capturedStart();
        const QString where = QStringLiteral("%1:%2: ").arg(s.path).arg(lineOf(code, at));
        if (!hit.captured(QStringLiteral("sets")).isEmpty()) {
            found.append({TReach::ProgramDataSet, where + hit.captured(QStringLiteral("sets")).simplified()});
            continue;
        }
        if (!hit.captured(QStringLiteral("header")).isEmpty()) {
            found.append(
                {TReach::ProgramConnection,
                 where + QStringLiteral("the program's connection's header or class (%1)").arg(hit.captured(QStringLiteral("header")))});
            continue;
        }
        const QString after = code.mid(hit.capturedEnd()).trimmed().left(1);
        const bool defaulted = !hit.captured(QStringLiteral("default")).isEmpty()
                               && (after == QLatin1String(",") || after == QLatin1String(")"));
        const QString what = defaulted ? QStringLiteral("a parameter defaulting to the program's connection")
                             : hit.captured(0).startsWith(QLatin1String("DM")) ? QStringLiteral("DM->g_conn")
                                                                               : QStringLiteral("MainConnection()");
        found.append({TReach::ProgramConnection, where + what});
    }
    return found;
}

// The service files that may reach for the program's connection, and why.
const QSet<QString> kProgramConnectionAllowed = {
    // Where the program's connection is made and chosen.
    QStringLiteral("core/dmd_DataModule.h"),
    QStringLiteral("core/dmd_DataModule.cpp"),
    // The archive data module binds its two shared queries to the program's connection when it
    // is made, as the main data module's own; the archive records work on those queries.
    QStringLiteral("archives/dmd_ArchivesDataModule.cpp"),
};

// The archive data module itself: it defines the data sets that only the archive windows work
// on. No other service file reads or writes through the program's data sets (DM->g_ads, the
// archive data module); each takes the connection it is handed.
const QSet<QString> kProgramDataSetsAllowed = {
    QStringLiteral("archives/dmd_ArchivesDataModule.cpp"),
    QStringLiteral("archives/dmd_ArchivesDataModule.h"),
};

TEST(SourceHabits, ServicesTakeTheConnectionTheyAreHanded)
{
    QStringList found;
    QSet<QString> allowedAndUsed;
    QSet<QString> stillUsed;
    for (const TSource &s : appSources())
        for (const TReachFinding &f : reachFindings(s)) {
            if (f.reach == TReach::ProgramConnection && kProgramConnectionAllowed.contains(s.path))
                allowedAndUsed.insert(s.path);
            else if (f.reach == TReach::ProgramDataSet && kProgramDataSetsAllowed.contains(s.path))
                stillUsed.insert(s.path);
            else
                found << f.text;
        }
    EXPECT_TRUE(found.isEmpty()) << "a service reaching for the program's connection or its data sets instead of taking "
                                    "the connection it is handed:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    // The lists stay as short as the sources allow.
    for (const QString &path : kProgramConnectionAllowed)
        EXPECT_TRUE(allowedAndUsed.contains(path)) << path.toStdString() << " no longer reaches for the program's connection: "
                                                   << "take it off the list";
    for (const QString &path : kProgramDataSetsAllowed)
        EXPECT_TRUE(stillUsed.contains(path)) << path.toStdString() << " no longer uses the program's data sets: "
                                              << "take it off the list";
}

// --- Only the ledger writes the totals --------------------------------------------------------
//
// The stock, batch, payable and receivable totals (the daily and period tables `_clrhj`,
// `_clyhj`, `_clrpc`, `_clypc`, `_yfrhj`, `_yfyhj`, `_ysrhj`, `_ysyhj`) are written by the
// ledger (app/ledger) alone. Outside it a statement that writes one of them is refused:
//  - an SQL write (insert, update, delete, create, drop, alter, truncate) in a literal whose
//    table is a totals table;
//  - a call of a routine of the program that writes the table it is handed (CopyTableRows,
//    the schema helpers, ...) with a totals table where that table goes;
//  - a call of a routine of the same file that writes, handed a totals table;
//  - a use of the makers of the totals tables (CreateClrhjTable, ...).
// A totals table is named by its suffix in a literal, by the ledger's names for it (ttDay,
// TotalsTableName), or by a name of the file that stands for one: declared or assigned from
// such a literal (a list of suffixes, a table name built from one), a loop variable over such
// a list, a routine of the file returning one; a name declared in a routine stands for it in
// that routine only. A table handed on through a parameter is not followed.

using TSpans = QList<QPair<qsizetype, qsizetype>>;

// The string literals of a text with comments blanked: where each one's characters begin and
// end (the quotes left out), in order.
TSpans literalSpans(const QString &code)
{
    TSpans spans;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('\'') && !inNumber(code, i)) {
            for (++i; i < code.size() && code[i] != QLatin1Char('\''); ++i)
                if (code[i] == QLatin1Char('\\'))
                    ++i;
        } else if (c == QLatin1Char('"') && i > 0 && code[i - 1] == QLatin1Char('R') && code.indexOf(QLatin1Char('('), i) > i) {
            const qsizetype open = code.indexOf(QLatin1Char('('), i);
            const QString end = QLatin1Char(')') + code.mid(i + 1, open - i - 1) + QLatin1Char('"');
            const qsizetype close = code.indexOf(end, open);
            spans.append({open + 1, close < 0 ? code.size() : close});
            i = close < 0 ? code.size() : close + end.size() - 1;
        } else if (c == QLatin1Char('"')) {
            const qsizetype from = i + 1;
            for (++i; i < code.size() && code[i] != QLatin1Char('"'); ++i)
                if (code[i] == QLatin1Char('\\'))
                    ++i;
            spans.append({from, i});
        }
    }
    return spans;
}

// The span a position is in, or none (the spans in order, none inside another).
const QPair<qsizetype, qsizetype> *spanAt(const TSpans &spans, qsizetype at)
{
    auto next = std::upper_bound(spans.cbegin(), spans.cend(), at, [](qsizetype p, const auto &s) { return p < s.first; });
    if (next == spans.cbegin())
        return nullptr;
    --next;
    return at < next->second ? &*next : nullptr;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The word that ends where the blanks before a position begin.
QString wordBefore(const QString &code, qsizetype at)
{
    qsizetype end = at;
    while (end > 0 && code[end - 1].isSpace())
        --end;
    qsizetype begin = end;
    while (begin > 0 && isWordChar(code[begin - 1]))
        --begin;
    return code.mid(begin, end - begin);
}

// Words that are no names of the file's.
const QSet<QString> kKeywords = {
    QStringLiteral("return"),   QStringLiteral("else"),      QStringLiteral("do"),       QStringLiteral("try"),
    QStringLiteral("const"),    QStringLiteral("namespace"), QStringLiteral("struct"),   QStringLiteral("class"),
    QStringLiteral("enum"),     QStringLiteral("union"),     QStringLiteral("mutable"),  QStringLiteral("noexcept"),
    QStringLiteral("override"), QStringLiteral("operator"),  QStringLiteral("if"),       QStringLiteral("for"),
    QStringLiteral("while"),    QStringLiteral("switch"),    QStringLiteral("catch"),    QStringLiteral("sizeof"),
    QStringLiteral("decltype"), QStringLiteral("throw"),     QStringLiteral("co_return")};

// The end of an expression that begins at a position: the first ';' (with commaEnds also ','
// or ')') outside the brackets it opens, or the bracket that closes around it.
qsizetype expressionEnd(const QString &code, qsizetype from, bool commaEnds)
{
    int depth = 0;
    for (qsizetype i = from; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !inNumber(code, i))) {
            for (++i; i < code.size() && code[i] != c; ++i)
                if (code[i] == QLatin1Char('\\'))
                    ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (depth-- == 0)
                return i;
        } else if (depth == 0 && (c == QLatin1Char(';') || (commaEnds && c == QLatin1Char(',')))) {
            return i;
        }
    }
    return code.size();
}

// A file read for the totals it writes: its code with comments blanked, its literals, its
// routines (and named lambdas) by name with their bodies, and the names that stand for a
// totals table with where they do.
struct TTotalsScan {
    QString code;
    TSpans literals;
    QHash<QString, TSpans> bodies; // by routine
    TSpans outermost;              // the bodies not inside another, in order
    QHash<QString, TSpans> names;  // name -> where it stands for a totals table

    explicit TTotalsScan(const QString &text);
    bool inLiteral(qsizetype at) const { return spanAt(literals, at) != nullptr; }
    bool standsForTable(const QString &name, qsizetype at) const { return names.contains(name) && spanAt(names[name], at) != nullptr; }
    // Where a name declared at a position stands: the routine it is declared in, else the file.
    QPair<qsizetype, qsizetype> scopeOf(qsizetype at) const
    {
        const auto *body = spanAt(outermost, at);
        return body ? *body : QPair<qsizetype, qsizetype>{0, code.size()};
    }
    // The mentions of a totals table in code[from, to): its suffix in a literal, the ledger's
    // names (where counted), a name of the file standing for one.
    QList<qsizetype> mentions(qsizetype from, qsizetype to, bool ledgerNames) const;
    // Whether code[from, to) is, or holds, a totals table: with valueOnly, only where a mention
    // stands for the expression's value (a literal or name as it is, in a list, joined, chosen,
    // made into a text or a period's table name), not for what a call makes of it (a work
    // table named after it, a comparison's answer).
    bool holdsTotals(qsizetype from, qsizetype to, bool ledgerNames, bool valueOnly) const;
    void addName(const QString &name, QPair<qsizetype, qsizetype> scope, int *added);
};

// A totals table in a literal's text: its suffix as a word, or after "_" ("tb202401_clrhj").
const QRegularExpression &totalsInText()
{
    static const QRegularExpression re(
        QStringLiteral("(?<![A-Za-z0-9])_?(?:clrhj|clyhj|clrpc|clypc|yfrhj|yfyhj|ysrhj|ysyhj)(?![A-Za-z0-9_])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The ledger's names of the totals tables, as code.
const QRegularExpression &ledgerTotalsNames()
{
    static const QRegularExpression re(
        QStringLiteral("\\btt(?:Day|Period|DayBatch|PeriodBatch|DayPayable|PeriodPayable|DayReceivable|PeriodReceivable)\\b|"
                       "\\bTotalsTable(?:Name|Suffix)\\s*\\("));
    return re;
}

QList<qsizetype> TTotalsScan::mentions(qsizetype from, qsizetype to, bool ledgerNames) const
{
    QList<qsizetype> at;
    const QString piece = code.mid(from, to - from);
    for (auto m = totalsInText().globalMatch(piece); m.hasNext();) {
        const qsizetype p = from + m.next().capturedStart();
        if (inLiteral(p))
            at.append(p);
    }
    for (auto m = ledgerTotalsNames().globalMatch(piece); ledgerNames && m.hasNext();) {
        const qsizetype p = from + m.next().capturedStart();
        if (!inLiteral(p))
            at.append(p);
    }
    static const QRegularExpression word(QStringLiteral("(?<![\\w.>:])\\w+"));
    for (auto m = word.globalMatch(piece); !names.isEmpty() && m.hasNext();) {
        const auto w = m.next();
        const qsizetype p = from + w.capturedStart();
        if (standsForTable(w.captured(), p) && !inLiteral(p))
            at.append(p);
    }
    return at;
}

bool TTotalsScan::holdsTotals(qsizetype from, qsizetype to, bool ledgerNames, bool valueOnly) const
{
    // The calls that name a table as it is.
    static const QSet<QString> naming = {
        QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),   QStringLiteral("QLatin1StringView"),
        QStringLiteral("QString"),        QStringLiteral("fromLatin1"),      QStringLiteral("fromUtf8"),
        QStringLiteral("periodTable"),    QStringLiteral("TotalsTableName"), QStringLiteral("TotalsTableSuffix")};
    for (qsizetype at : mentions(from, to, ledgerNames)) {
        if (!valueOnly)
            return true;
        // A suffix in a literal stands where its literal begins.
        const auto *literal = spanAt(literals, at);
        bool value = true;
        int depth = 0;
        for (qsizetype i = (literal ? literal->first - 1 : at) - 1; value && i >= from; --i) {
            const QChar c = code[i];
            if (const auto *l = spanAt(literals, i)) {
                i = l->first;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
                ++depth;
            } else if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
                depth = qMax(0, depth - 1);
            } else if (c == QLatin1Char('(') && depth > 0) {
                --depth;
            } else if (c == QLatin1Char('(')) {
                const QString callee = wordBefore(code, i);
                value = callee.isEmpty() || kKeywords.contains(callee) || naming.contains(callee);
            }
        }
        if (value)
            return true;
    }
    return false;
}

void TTotalsScan::addName(const QString &name, QPair<qsizetype, qsizetype> scope, int *added)
{
    TSpans &where = names[name];
    if (where.contains(scope))
        return;
    where.append(scope);
    std::sort(where.begin(), where.end());
    // A scope inside another adds nothing: keep the outer one only.
    TSpans kept;
    for (const auto &s : where)
        if (kept.isEmpty() || s.first >= kept.last().second)
            kept.append(s);
    where = kept;
    ++*added;
}

// Whether a name with braces after it is declared there: a type (or a reference to one) stands
// before it ("T name{…}"), not an operator or a keyword.
bool declaredAfterAType(const QString &code, qsizetype name)
{
    qsizetype p = name;
    while (p > 0 && code[p - 1].isSpace())
        --p;
    if (p == 0)
        return false;
    const QChar c = code[p - 1];
    if (c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('*'))
        return true;
    const QString type = wordBefore(code, p);
    return !type.isEmpty() && !kKeywords.contains(type);
}

TTotalsScan::TTotalsScan(const QString &text) : code(withoutComments(text)), literals(literalSpans(code))
{
    // The routines and the named lambdas with their bodies.
    static const QRegularExpression defined(
        QStringLiteral("\\b(\\w+)\\s*\\((?:[^()]|\\([^()]*\\))*\\)\\s*(?:const\\s*)?(?:noexcept\\s*)?(?:override\\s*)?\\{|"
                       "\\b(\\w+)\\s*=\\s*\\[[^\\]]*\\]\\s*(?:\\((?:[^()]|\\([^()]*\\))*\\))?[^;{}]*\\{"));
    TSpans all;
    for (auto m = defined.globalMatch(code); m.hasNext();) {
        const auto d = m.next();
        const QString name = d.captured(1).isEmpty() ? d.captured(2) : d.captured(1);
        if (kKeywords.contains(name) || inLiteral(d.capturedStart()))
            continue;
        const qsizetype open = d.capturedEnd() - 1;
        const QPair<qsizetype, qsizetype> body{open + 1, blockEnd(code, open)};
        bodies[name].append(body);
        all.append(body);
    }
    std::sort(all.begin(), all.end());
    for (const auto &b : all)
        if (outermost.isEmpty() || b.first >= outermost.last().second)
            outermost.append(b);

    // The names that stand for a totals table, followed until no more are found. The ledger's
    // names make none: a list of them is what a caller hands the ledger.
    // name = …; a.b = …; name[] = {…}; name += …; T name{…}
    static const QRegularExpression assigned(
        QStringLiteral("(?<![\\w.>:])(\\w+)(?:\\s*(?:\\.|->)\\s*\\w+)*\\s*(?:\\[[^\\]]*\\]\\s*)*(?:(?<op>[+]?=)(?!=)|(?<brace>\\{))"));
    static const QRegularExpression rangeFor(QStringLiteral("\\bfor\\s*\\([^;()]*?(\\w+)\\s*:(?!:)"));
    static const QRegularExpression returned(QStringLiteral("\\breturn\\b"));
    for (int added = 1; added > 0;) {
        added = 0;
        for (auto m = assigned.globalMatch(code); m.hasNext();) {
            const auto a = m.next();
            const bool brace = !a.captured(QStringLiteral("brace")).isEmpty();
            if (inLiteral(a.capturedStart()) || kKeywords.contains(a.captured(1))
                || (brace && !declaredAfterAType(code, a.capturedStart(1))))
                continue;
            const qsizetype end = expressionEnd(code, a.capturedEnd(), !brace);
            if (holdsTotals(a.capturedEnd(), end, false, true))
                addName(a.captured(1), scopeOf(a.capturedStart()), &added);
        }
        for (auto m = rangeFor.globalMatch(code); m.hasNext();) {
            const auto f = m.next();
            if (holdsTotals(f.capturedEnd(), expressionEnd(code, f.capturedEnd(), false), false, true))
                addName(f.captured(1), scopeOf(f.capturedStart()), &added);
        }
        for (auto b = bodies.cbegin(); b != bodies.cend(); ++b)
            for (const auto &body : b.value()) {
                const QString text = code.mid(body.first, body.second - body.first);
                for (auto r = returned.globalMatch(text); r.hasNext();) {
                    const qsizetype from = body.first + r.next().capturedEnd();
                    if (holdsTotals(from, expressionEnd(code, from, false), false, true))
                        addName(b.key(), {0, code.size()}, &added);
                }
            }
    }
}

// The routines of the program that write the table they are handed, with where it goes.
const QHash<QString, QList<int>> &tableWriters()
{
    static const QHash<QString, QList<int>> writers = {
        {QStringLiteral("CopyTableRows"), {2}},        {QStringLiteral("MoveTableRows"), {1, 2}},
        {QStringLiteral("InsertMissingKeys"), {1}},    {QStringLiteral("UpdateFromSelect"), {1}},
        {QStringLiteral("UpdateFromWorkTable"), {1}},  {QStringLiteral("UpdateFromStatement"), {0}},
        {QStringLiteral("DropTableQuietly"), {1}},     {QStringLiteral("insertTableRows"), {1}},
        {QStringLiteral("replaceTableRows"), {1}},     {QStringLiteral("AddColumn"), {1}},
        {QStringLiteral("UpdateColumn"), {1}},         {QStringLiteral("AlterColumn"), {1}},
        {QStringLiteral("DropKeyConstraint"), {1}},    {QStringLiteral("AddPrimaryKey"), {1}},
        {QStringLiteral("ReplaceKeyConstraint"), {1}}, {QStringLiteral("createTable"), {2}},
        {QStringLiteral("ImportTableFromFile"), {0}},  {QStringLiteral("CopyRowsIntoTable"), {0}},
    };
    return writers;
}

// An SQL write in a literal; its table follows it (an index's, after "on").
const QRegularExpression &sqlWrite()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(?:(?<index>create\\s+(?:unique\\s+)?index)|insert\\s+(?:or\\s+\\w+\\s+)?into|replace\\s+into|"
                       "(?<!for\\s)(?<!on\\s)(?<!do\\s)update|delete\\s+from|truncate(?:\\s+table)?|"
                       "create\\s+(?:(?:temp|temporary|unlogged)\\s+)?table(?:\\s+if\\s+not\\s+exists)?|"
                       "drop\\s+(?:table|index)(?:\\s+if\\s+exists)?|alter\\s+table)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Where the table a write in a literal goes to stands: the word that follows in the literal,
// else the operand joined after the literal ("update " + table + " set ..."); none found: an
// empty span.
QPair<qsizetype, qsizetype> writtenTable(const TTotalsScan &scan, qsizetype afterVerb, qsizetype literalEnd)
{
    const QString &code = scan.code;
    qsizetype i = afterVerb;
    while (i < literalEnd && code[i].isSpace())
        ++i;
    if (i < literalEnd) {
        qsizetype end = i;
        while (end < literalEnd && (isWordChar(code[end]) || code[end] == QLatin1Char('.')))
            ++end;
        return {i, end};
    }
    for (i = literalEnd + 1; i < code.size() && (code[i].isSpace() || code[i] == QLatin1Char(')'));)
        ++i;
    if (i + 1 >= code.size() || code[i] != QLatin1Char('+') || code[i + 1] == QLatin1Char('='))
        return {0, 0};
    const qsizetype from = i + 1;
    int depth = 0;
    for (i = from; i < code.size(); ++i) {
        const QChar c = code[i];
        if (const auto *l = spanAt(scan.literals, i)) {
            i = l->second;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (depth-- == 0)
                break;
        } else if (depth == 0 && (c == QLatin1Char('+') || c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            break;
        }
    }
    return {from, i};
}

// The routines (and named lambdas) of a file that write: an SQL write in a literal, or a call of
// a writing routine of the program or of another such routine of the file.
QSet<QString> writingRoutines(const TTotalsScan &scan)
{
    static const QRegularExpression call(QStringLiteral("\\b(\\w+)\\s*\\("));
    QSet<QString> writing;
    for (qsizetype before = -1; before != writing.size();) {
        before = writing.size();
        for (auto b = scan.bodies.cbegin(); b != scan.bodies.cend(); ++b) {
            bool writes = writing.contains(b.key());
            for (const auto &body : b.value()) {
                for (const auto &l : scan.literals)
                    writes = writes
                             || (l.first >= body.first && l.second <= body.second
                                 && sqlWrite().match(scan.code.mid(l.first, l.second - l.first)).hasMatch());
                for (auto m = call.globalMatch(scan.code.mid(body.first, body.second - body.first)); !writes && m.hasNext();) {
                    const QString callee = m.next().captured(1);
                    writes = tableWriters().contains(callee) || (callee != b.key() && writing.contains(callee));
                }
            }
            if (writes)
                writing.insert(b.key());
        }
    }
    return writing;
}

// Whether a name followed by '(' is called there, not declared or defined (a type before it).
bool isCallSite(const QString &code, qsizetype name)
{
    qsizetype p = name;
    // Past a qualifier: mv::name.
    while (p >= 2 && code[p - 1] == QLatin1Char(':') && code[p - 2] == QLatin1Char(':')) {
        p -= 2;
        while (p > 0 && isWordChar(code[p - 1]))
            --p;
    }
    while (p > 0 && code[p - 1].isSpace())
        --p;
    if (p == 0)
        return false;
    const QChar c = code[p - 1];
    if (c == QLatin1Char('.') || (c == QLatin1Char('>') && p >= 2 && code[p - 2] == QLatin1Char('-'))
        || (c == QLatin1Char('&') && p >= 2 && code[p - 2] == QLatin1Char('&')))
        return true;
    if (c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('*'))
        return false;
    return !isWordChar(c) || kKeywords.contains(wordBefore(code, p));
}

// Where a source writes a totals table: each as "path:line: what". The ledger's own files are
// not read.
QStringList totalsWriteFindings(const TSource &s)
{
    QStringList found;
    if (s.path.startsWith(QLatin1String("ledger/")) || s.path.startsWith(QLatin1String("app/ledger/")))
        return found;
    const TTotalsScan scan(s.text);
    const QString &code = scan.code;
    const auto note = [&](qsizetype at, const QString &what) {
        found << QStringLiteral("%1:%2: %3").arg(s.path).arg(lineOf(code, at)).arg(what.simplified());
    };
    // SQL writes in literals, by the table they write.
    static const QRegularExpression on(QStringLiteral("\\bon\\b"), QRegularExpression::CaseInsensitiveOption);
    for (const auto &literal : scan.literals) {
        const QString text = code.mid(literal.first, literal.second - literal.first);
        for (auto m = sqlWrite().globalMatch(text); m.hasNext();) {
            const auto w = m.next();
            qsizetype afterVerb = literal.first + w.capturedEnd();
            qsizetype literalEnd = literal.second;
            if (!w.captured(QStringLiteral("index")).isEmpty()) {
                // The table of an index follows "on", in this literal or a later one of the statement.
                const qsizetype stop = expressionEnd(code, afterVerb, false);
                qsizetype found = -1;
                for (const auto &l : scan.literals) {
                    if (l.second < afterVerb || l.first > stop || found >= 0)
                        continue;
                    const qsizetype from = qMax(l.first, afterVerb);
                    const auto o = on.match(code.mid(from, l.second - from));
                    if (o.hasMatch()) {
                        found = from + o.capturedEnd();
                        literalEnd = l.second;
                    }
                }
                if (found < 0)
                    continue;
                afterVerb = found;
            }
            const auto table = writtenTable(scan, afterVerb, literalEnd);
            if (table.second > table.first && scan.holdsTotals(table.first, table.second, true, false))
                note(literal.first + w.capturedStart(),
                     w.captured() + QLatin1Char(' ') + code.mid(table.first, table.second - table.first));
        }
    }
    // Calls that hand a totals table to a routine that writes it.
    static const QRegularExpression call(QStringLiteral("\\b(\\w+)\\s*\\("));
    const QSet<QString> writing = writingRoutines(scan);
    for (auto m = call.globalMatch(code); m.hasNext();) {
        const auto c = m.next();
        const QString callee = c.captured(1);
        const bool program = tableWriters().contains(callee);
        if ((!program && !writing.contains(callee)) || scan.inLiteral(c.capturedStart()) || !isCallSite(code, c.capturedStart()))
            continue;
        const auto args = argumentSpans(code, c.capturedEnd() - 1);
        const QList<int> targets = tableWriters().value(callee);
        for (int i = 0; i < args.size(); ++i) {
            const auto &a = args[i];
            // A routine of the file is handed a table, not a statement that reads one.
            bool statement = false;
            for (const auto &l : scan.literals)
                statement = statement
                            || (l.first >= a.first && l.second <= a.second
                                && code.mid(l.first, l.second - l.first).contains(QLatin1Char(' ')));
            if (program ? targets.contains(i) && scan.holdsTotals(a.first, a.second, true, false)
                        : !statement && scan.holdsTotals(a.first, a.second, true, true)) {
                note(c.capturedStart(), callee + QLatin1Char('(') + code.mid(a.first, a.second - a.first) + QLatin1Char(')'));
                break;
            }
        }
    }
    // The makers of the totals tables.
    static const QRegularExpression makers(QStringLiteral("\\bCreate(?:Clrhj|Clyhj|Clrpc|Clypc|Yfrhj|Yfyhj|Ysrhj|Ysyhj)Table\\b"));
    for (auto m = makers.globalMatch(code); m.hasNext();) {
        const auto t = m.next();
        if (!scan.inLiteral(t.capturedStart()))
            note(t.capturedStart(), t.captured());
    }
    found.removeDuplicates();
    return found;
}

// Where a totals table is written outside the ledger, and why.
const QSet<QString> kTotalsWriteAllowed = {
    // Where the period's tables are made, the totals tables among them, with their columns,
    // keys and indexes (a new period's tables hold no rows yet).
    QStringLiteral("app/core/fun_SQLPublic.h"),
    QStringLiteral("app/core/fun_SQLPublic_PeriodTables.cpp"),
    // A restore makes the backed-up period's tables anew with the period's schema before it
    // loads what the backup saved.
    QStringLiteral("app/maintenance/fun_PeriodRestore.cpp"),
    // The schema upgrade brings the tables of periods made by older releases to the period's
    // schema: the totals tables that came later are made, their new columns and keys added.
    QStringLiteral("app/maintenance/fun_SchemaUpgrade.cpp"),
};

TEST(SourceHabits, OnlyTheLedgerWritesTheTotals)
{
    QStringList found;
    QSet<QString> allowedAndUsed;
    const QList<TSource> sources = programSources();
    ASSERT_FALSE(sources.isEmpty()) << "no sources under " << kSourceDir.toStdString();
    for (const TSource &s : sources) {
        const QStringList f = totalsWriteFindings(s);
        if (f.isEmpty())
            continue;
        if (kTotalsWriteAllowed.contains(s.path))
            allowedAndUsed.insert(s.path);
        else
            found << f;
    }
    EXPECT_TRUE(found.isEmpty()) << "a totals table written outside the ledger (app/ledger), which alone writes them:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    // The list stays as short as the sources allow.
    for (const QString &path : kTotalsWriteAllowed)
        EXPECT_TRUE(allowedAndUsed.contains(path)) << path.toStdString() << " no longer writes a totals table: take it off the list";
}

// Windows hand every change of stored rows to a service, which writes it in its unit of work:
// a file outside the service libraries (the windows, the controls, the main block) neither
// writes a statement of its own (an insert, update or delete in a literal, a statement run on a
// connection or through the archives' routine) nor calls a record's own save or delete. A
// statement built where the text does not show it is not seen.
QStringList windowWriteFindings(const TSource &s)
{
    if (isServiceFile(s.path))
        return {};
    static const QRegularExpression write(QStringLiteral("\"\\s*(?:insert\\s+into|delete\\s+from|update\\s)"
                                                         "|\\b(?:SaveRecord|DeleteRecord|ExecArchiveSql)\\s*\\("
                                                         "|(?-i:(?:\\.|->)\\s*run\\s*\\()"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString code = withoutComments(s.text);
    QStringList found;
    for (auto m = write.globalMatch(code); m.hasNext();) {
        const auto hit = m.next();
        found << QStringLiteral("%1:%2: %3").arg(s.path).arg(lineOf(code, hit.capturedStart())).arg(hit.captured(0).trimmed());
    }
    return found;
}

TEST(SourceHabits, WindowsHandTheirWritesToServices)
{
    QStringList found;
    for (const TSource &s : appSources())
        found << windowWriteFindings(s);
    EXPECT_TRUE(found.isEmpty()) << "a window that writes rows itself instead of handing them to a service:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// Planted sources, each run through every check above: a habit broken is caught, and sound
// code is not.
struct TPlanted {
    const char *name;
    const char *path; // relative to app/: bills/ is a service library, bills/windows/ is not
    const char *code;
    bool caught;
};

void PrintTo(const TPlanted &p, std::ostream *os)
{
    *os << p.name;
}

class PlantedHabits : public ::testing::TestWithParam<TPlanted> {};

TEST_P(PlantedHabits, AreCaughtOrPass)
{
    const TPlanted &p = GetParam();
    const TSource s{QString::fromUtf8(p.path), QString::fromUtf8(p.code)};
    QStringList found = ownWordsFindings(s);
    for (const TReachFinding &f : reachFindings(s))
        found << f.text;
    found << totalsWriteFindings(s);
    found << windowWriteFindings(s);
    if (p.caught)
        EXPECT_FALSE(found.isEmpty()) << "not caught:\n" << p.code;
    else
        EXPECT_TRUE(found.isEmpty()) << "sound code caught:\n" << found.join(QLatin1Char('\n')).toStdString();
}

const TPlanted kPlanted[] = {
    {"CaughtByReference", "bills/fun_Planted.cpp", "void f() { try { g(); } catch (const mv::DbError &e) { r.message = e.message(); } }",
     true},
    {"CaughtByValue", "bills/fun_Planted.cpp", "QString f() { try { g(); } catch (mv::DbError e) { return e.message(); } return {}; }",
     true},
    {"CaughtSubclass", "bills/fun_Planted.cpp",
     "void f() { try { g(); } catch (const mv::CommitOutcomeUnknown &lost) { Show(lost.message()); } }", true},
    {"CaughtInvalidArgument", "bills/fun_Planted.cpp",
     "void f() { try { g(); } catch (const std::invalid_argument &bad) { Show(QString::fromUtf8(bad.what())); } }", true},
    {"HandedToALambda", "bills/fun_Planted.cpp", "auto words = [](const mv::DbError &error) { return error.message(); };", true},
    {"DriverText", "bills/fun_Planted.cpp", "QString f(QSqlQuery &q) { return q.lastError().text(); }", true},
    {"DatabaseText", "bills/fun_Planted.cpp", "void f(QSqlQuery &q) { r.message = q.lastError().databaseText(); }", true},
    {"SqlErrorKept", "bills/fun_Planted.cpp", "QString f(QSqlQuery &q) { const QSqlError failure = q.lastError(); return failure.text(); }",
     true},
    {"SqlErrorKeptByAuto", "bills/fun_Planted.cpp", "QString f(QSqlQuery &q) { auto failure = q.lastError(); return failure.text(); }",
     true},
    {"SqlErrorCopied", "bills/fun_Planted.cpp",
     "QString f(const QSqlError &e) { QSqlError copy(e); auto again = copy; return again.text(); }", true},
    {"DriverTextWrappedAsOwnWords", "bills/fun_Planted.cpp",
     "QString f(mv::Connection &c) { QString error; if (!c.openFile(p, &error)) return DatabaseFailureReason(mv::DbError(error)); "
     "return {}; }",
     true},
    {"StatementThatAlsoLogs", "bills/fun_Planted.cpp",
     "void f() { try { g(); } catch (const mv::DbError &e) { qWarning() << e.message(), r.message = e.message(); } }", true},
    {"LogNamedOnlyInAComment", "bills/fun_Planted.cpp",
     "void f() { try { g(); } catch (const mv::DbError &e) { // qWarning\n Show(e.message()); } }", true},
    {"MainConnection", "bills/fun_Planted.cpp", "void f() { Save(MainConnection()); }", true},
    {"ProgramConnectionOfTheDataModule", "bills/fun_Planted.cpp", "void f() { Save(*DM->g_conn); }", true},
    {"ParameterDefaultingToIt", "bills/fun_Planted.h", "void f(mv::Connection &conn = MainConnection());", true},
    {"ProgramDataSet", "bills/fun_Planted.cpp", "void f() { DM->g_ads.Close(); }", true},
    {"ArchiveDataModuleMade", "bills/fun_Planted.cpp", "void f() { CreatePOSDM()->POSUpdate->Close(); }", true},
    {"ArchiveDataModuleIncluded", "bills/fun_Planted.cpp", "#include \"archives/dmd_ArchivesDataModule.h\"\n", true},
    {"ArchiveDataModuleHeld", "bills/fun_Planted.cpp", "void f() { POSDM->POSelect->Close(); }", true},
    {"ProgramConnectionHeader", "bills/fun_Planted.cpp", "#include \"dmd_DataModule.h\"\n", true},
    {"ProgramConnectionHeaderByPath", "bills/fun_Planted.h", "#include \"../core/dmd_DataModule.h\"\n", true},
    {"ProgramConnectionHeaderInAMacro", "bills/fun_Planted.cpp", "#define MV_HEADER <dmd_DataModule.h>\n#include MV_HEADER\n", true},
    {"DataModuleDeclaredByHand", "bills/fun_Planted.cpp", "class TDM;\nextern TDM *DM;\n", true},
    {"KindWordsAndLog", "bills/fun_Planted.cpp",
     "QString f() { try { g(); } catch (const mv::DbError &e) { qWarning().noquote() << \"failed, \" << e.message(); "
     "if (e.sql().isEmpty()) qWarning() << e.what(); return DatabaseFailureMessage(e, QStringLiteral(\"保存失败\")); } return {}; }",
     false},
    {"RefusalInTheProgramsOwnWords", "bills/fun_Planted.cpp",
     "TServiceResult f() { try { g(); } catch (const TBillRefused &e) { return TServiceResult::failed(e.message()); } return {}; }", false},
    {"OwnWordsMadeIntoAnError", "bills/fun_Planted.cpp",
     "QString f() { return DatabaseFailureReason(mv::DbError(QStringLiteral(\"没有表\"))); }", false},
    {"DriverTextLogged", "bills/fun_Planted.cpp",
     "void f(QSqlQuery &q) { const QSqlError e = q.lastError(); qWarning() << e.text() << q.lastError().text(); }", false},
    {"HandedConnectionAndCommentsNamingTheOthers", "bills/fun_Planted.cpp",
     "// not MainConnection(), nor DM->g_ads, nor CreatePOSDM()\nvoid f(mv::Connection &conn) { Save(conn); }", false},
    {"DataSetOnTheHandedConnection", "bills/fun_Planted.cpp",
     "#include \"cls_DataSet.h\"\n// not dmd_DataModule.h\nvoid f(mv::Connection &conn) { TDataSet ds(&conn); }", false},
    {"WindowOnTheProgramConnection", "bills/windows/frm_Planted.cpp",
     "#include \"cls_DataSet.h\"\n#include \"dmd_DataModule.h\"\nvoid f() { Save(MainConnection()); DM->g_ads.Close(); }", false},
    // The totals are written by the ledger alone.
    {"TotalsUpdated", "bills/fun_Planted.cpp",
     "void f(mv::Connection &c, const QString &p) { c.run(QStringLiteral(\" update \") + mv::periodTable(p, QStringLiteral(\"_clyhj\")) "
     "+ QStringLiteral(\" set f_rksl=0\")); }",
     true},
    {"TotalsDeletedByTheirName", "stats/windows/frm_Planted.cpp",
     "void f(mv::Connection &c) { c.run(\"Delete From tb202401_YFRHJ where f_rq>?\", {d}); }", true},
    {"TotalsNamedByTheLedgerAndInserted", "archives/fun_Planted.cpp",
     "void f(mv::Connection &c) { RunMaintenanceStep(c, \"insert into \" + TotalsTableName(p, ttDayBatch) + \" select * from x\"); }",
     true},
    {"TotalsTableKeptInANameAndDropped", "bills/fun_Planted.cpp",
     "void f(mv::Connection &c) { const QString t = mv::periodTable(p, \"_ysyhj\"); c.run(\"drop table \" + t); }", true},
    {"TotalsAltered", "maintenance/fun_Planted.cpp",
     "void f(mv::Connection &c) { c.run(\"alter table \" + mv::periodTable(p, \"ysrhj\") + \" add f_x int\"); }", true},
    {"IndexMadeOnTotals", "maintenance/fun_Planted.cpp",
     "void f(mv::Connection &c) { c.run(\"create index k on \" + mv::periodTable(p, \"_clrpc\") + \"(f_rq)\"); }", true},
    {"SuffixesOfAListCopiedByAWritingRoutine", "maintenance/fun_Planted.cpp",
     "const char *const kTables[] = {\"_clpd\", \"_clrhj\"};\n"
     "void f(mv::Connection &c) { for (const char *s : kTables) CopyTableRows(c, mv::periodTable(a, s), mv::periodTable(b, s)); }",
     true},
    {"ListOfARoutineWrittenThroughARoutineOfTheFile", "stocktake/fun_Planted.cpp",
     "void wipe(mv::Connection &c, const QString &t) { c.run(\"delete from \" + t); }\n"
     "QStringList tables() { static const QStringList all = {QStringLiteral(\"_clypc\")}; return all; }\n"
     "void f(mv::Connection &c) { for (const QString &s : tables()) wipe(c, mv::periodTable(p, s)); }",
     true},
    {"UpdateFromComputedRows", "maintenance/fun_Planted.cpp",
     "void f(mv::Connection &c) { TUpdateFrom u; u.table = mv::periodTable(p, \"_yfyhj\"); UpdateFromSelect(c, u, s); }", true},
    {"TotalsTableMade", "maintenance/fun_Planted.cpp", "void f(mv::Connection &c) { CreateClrhjTable(p, c); }", true},
    {"TotalsReadIntoAWorkTable", "stats/fun_Planted.cpp",
     "void f(mv::Connection &c) { c.run(\"insert into \" + work + \" select f_clbm, sum(f_rksl) from \" + mv::periodTable(p, "
     "\"_clrhj\") + \" for update\"); CopyTableRows(c, mv::periodTable(p, \"_clyhj\"), work); }",
     false},
    {"WorkTableNamedAfterTotals", "stats/fun_Planted.cpp",
     "void f(mv::Connection &c) { const QString w = work.Create(QStringLiteral(\"_yfrhj\"), cols); c.run(\"delete from \" + w); }", false},
    {"TotalsNameInAnotherRoutine", "stats/fun_Planted.cpp",
     "void g() { for (const QString &t : {QStringLiteral(\"_clyhj\")}) Show(t); }\n"
     "void f(mv::Connection &c, const QString &t) { c.run(\"update \" + t + \" set f_x=0\"); }",
     false},
    {"TotalsHandedToTheLedger", "maintenance/fun_Planted.cpp",
     "void f(mv::Connection &c) { for (TTotalsTable t : {ttDay, ttDayPayable}) CarryTotalsForward(c, t, a, b, d); "
     "MoveRowsBack(c, TotalsTableSuffix(ttDay)); }\n"
     "void MoveRowsBack(mv::Connection &c, const QString &s) { AppendDailyTotalsBack(c, ttDay, a, b); }",
     false},
    // Windows write no rows themselves.
    {"WindowUpdatesARow", "archives/windows/frm_Planted.cpp",
     "void f(mv::Connection &c) { c.run(QStringLiteral(\"update \") + t + QStringLiteral(\" set f_mc=?\"), {n}); }", true},
    {"WindowSavesARecordItself", "archives/windows/frm_Planted.cpp", "void f() { TStoreRoom r(&q, p); r.SaveRecord(); }", true},
    {"WindowDeletesThroughTheArchivesRoutine", "controls/frm_Planted.cpp",
     "void f() { ExecArchiveSql(MainConnection(), \"Delete From \" + t, {}); }", true},
    {"WindowInsertsByALiteral", "bills/windows/frm_Planted.cpp", "const char *const kAdd = \" insert into tb_x values(?)\";", true},
    {"WindowHandsTheRowToItsService", "archives/windows/frm_Planted.cpp",
     "// not r.SaveRecord(), nor \"delete from\"\nvoid f() { ShowServiceResult(StoreRoomService::Save(MainConnection(), p, a, b, c, d, "
     "e)); }",
     false},
    {"ServiceWritesItsRow", "archives/fun_Planted.cpp",
     "void f(mv::Connection &c) { c.run(QStringLiteral(\"delete from \") + t); r.SaveRecord(); }", false},
    {"CommentNamingAWrite", "bills/fun_Planted.cpp", "// c.run(\"update tb202401_clyhj set f_rksl=0\");\nvoid f() {}", false},
    {"TheLedgerWritesThem", "ledger/fun_Planted.cpp",
     "void f(mv::Connection &c) { c.run(QStringLiteral(\"update \") + TotalsTableName(p, ttDay) + QStringLiteral(\" set f_rksl=0\")); }",
     false},
};

INSTANTIATE_TEST_SUITE_P(SourceHabits, PlantedHabits, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<TPlanted> &info) { return std::string(info.param.name); });

} // namespace
