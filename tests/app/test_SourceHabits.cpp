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
    // The routines that make a database's tables, seed and rights: each joins the transaction
    // of the unit of work that calls it, and runs alone only while a new database is made.
    QStringLiteral("core/fun_SQLPublic.cpp"),
    QStringLiteral("core/fun_SQLPublic_Rights.cpp"),
    QStringLiteral("core/fun_SQLPublic_Seed.cpp"),
    QStringLiteral("core/fun_SQLPublic_PeriodTables.cpp"),
    QStringLiteral("core/fun_SQLPublic_PrintSource.cpp"),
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
QStringList callArguments(const QString &code, qsizetype open)
{
    QStringList args;
    qsizetype from = open + 1;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                args << code.mid(from, i - from).trimmed();
                break;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << code.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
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
    for (const TSource &s : appSources()) {
        if (s.path.startsWith(QLatin1String("ledger/")) || kTransactionAllowed.contains(s.path))
            continue;
        for (auto m = begun.globalMatch(s.text); m.hasNext();) {
            const qsizetype at = m.next().capturedStart();
            // Comments that name the guard are no use of it.
            const qsizetype lineStart = s.text.lastIndexOf(QLatin1Char('\n'), at) + 1;
            if (s.text.mid(lineStart, at - lineStart).contains(QLatin1String("//")))
                continue;
            found << QStringLiteral("%1:%2").arg(s.path).arg(lineOf(s.text, at));
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "a transaction begun outside RunUnitOfWork:\n" << found.join(QLatin1Char('\n')).toStdString();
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
};

INSTANTIATE_TEST_SUITE_P(SourceHabits, PlantedHabits, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<TPlanted> &info) { return std::string(info.param.name); });

} // namespace
