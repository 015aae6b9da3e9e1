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
//    program's connection (MainConnection(), DM->g_conn), and no parameter defaults to it.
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

bool isLogging(const QString &statement)
{
    static const QRegularExpression log(QStringLiteral("\\bq(Warning|Debug|Critical|Info)\\b"));
    return log.match(statement).hasMatch();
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

TEST(SourceHabits, CaughtErrorsReachTheUserInTheWordsOfTheirKind)
{
    // A caught error, or one handed to a function or a lambda (the failure words of a unit of
    // work).
    static const QRegularExpression caught(QStringLiteral("catch\\s*\\(\\s*(?:const\\s+)?(?:mv::)?(?:DbError|std::exception|std::runtime_"
                                                          "error)\\s*&\\s*(\\w+)\\s*\\)|(?:mv::)?DbError\\s*&\\s*(\\w+)\\s*[,)]"));
    static const QRegularExpression driverText(
        QStringLiteral("lastError\\(\\)\\s*\\.\\s*text\\(\\)|\\bdatabaseText\\(\\)|\\bdriverText\\(\\)"));
    QStringList found;
    const QList<TSource> sources = appSources();
    ASSERT_FALSE(sources.isEmpty()) << "no sources under " << kAppDir.toStdString();
    for (const TSource &s : sources) {
        for (auto m = driverText.globalMatch(s.text); m.hasNext();) {
            const auto hit = m.next();
            if (!isLogging(statementAt(s.text, hit.capturedStart())))
                found << QStringLiteral("%1:%2: driver's text").arg(s.path).arg(lineOf(s.text, hit.capturedStart()));
        }
        for (auto m = caught.globalMatch(s.text); m.hasNext();) {
            const auto c = m.next();
            // A declaration without a body has nothing to look at.
            const qsizetype open = s.text.indexOf(QLatin1Char('{'), c.capturedEnd());
            const qsizetype semicolon = s.text.indexOf(QLatin1Char(';'), c.capturedEnd());
            if (open < 0 || (semicolon >= 0 && semicolon < open))
                continue;
            const qsizetype end = blockEnd(s.text, c.capturedEnd());
            const QString name = c.captured(1).isEmpty() ? c.captured(2) : c.captured(1);
            const QRegularExpression own(QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*(?:message|what)\\s*\\(\\)").arg(name));
            for (auto u = own.globalMatch(s.text.mid(c.capturedEnd(), end - c.capturedEnd())); u.hasNext();) {
                const qsizetype at = c.capturedEnd() + u.next().capturedStart();
                const QString statement = statementAt(s.text, at);
                if (!isLogging(statement) && !ownTextAllowed(s.path, statement))
                    found << QStringLiteral("%1:%2: a caught error's own text").arg(s.path).arg(lineOf(s.text, at));
            }
        }
    }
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

// The service files that may reach for the program's connection, and why.
const QSet<QString> kProgramConnectionAllowed = {
    // Where the program's connection is made and chosen.
    QStringLiteral("core/dmd_DataModule.h"),
    QStringLiteral("core/dmd_DataModule.cpp"),
    // The archive data module binds its two shared queries to the program's connection when it
    // is made, as the main data module's own; the archive records work on those queries.
    QStringLiteral("archives/dmd_ArchivesDataModule.cpp"),
};

TEST(SourceHabits, ServicesTakeTheConnectionTheyAreHanded)
{
    static const QRegularExpression reach(QStringLiteral("(=\\s*)?\\bMainConnection\\s*\\(\\s*\\)|\\bDM\\s*->\\s*g_conn\\b"));
    QStringList found;
    QSet<QString> allowedAndUsed;
    for (const TSource &s : appSources()) {
        if (!isServiceFile(s.path))
            continue;
        for (auto m = reach.globalMatch(s.text); m.hasNext();) {
            const auto hit = m.next();
            const qsizetype at = hit.capturedStart();
            // Comments that name it are no use of it.
            const qsizetype lineStart = s.text.lastIndexOf(QLatin1Char('\n'), at) + 1;
            if (s.text.mid(lineStart, at - lineStart).contains(QLatin1String("//")))
                continue;
            if (kProgramConnectionAllowed.contains(s.path)) {
                allowedAndUsed.insert(s.path);
                continue;
            }
            const QString after = s.text.mid(hit.capturedEnd()).trimmed().left(1);
            const bool defaulted = !hit.captured(1).isEmpty() && (after == QLatin1String(",") || after == QLatin1String(")"));
            const QString what = defaulted ? QStringLiteral("a parameter defaulting to the program's connection")
                                 : hit.captured(0).startsWith(QLatin1String("DM")) ? QStringLiteral("DM->g_conn")
                                                                                   : QStringLiteral("MainConnection()");
            found << QStringLiteral("%1:%2: %3").arg(s.path).arg(lineOf(s.text, at)).arg(what);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "a service reaching for the program's connection instead of taking the one it is handed:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    // The list stays as short as the sources allow.
    for (const QString &path : kProgramConnectionAllowed)
        EXPECT_TRUE(allowedAndUsed.contains(path)) << path.toStdString() << " no longer reaches for the program's connection: "
                                                   << "take it off the list";
}

} // namespace
