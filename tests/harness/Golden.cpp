/*
 * Compares a test's output with its golden file, or writes that file when MORVANE_UPDATE_GOLDEN is
 * 1. The checks for text and for bytes take the same path: write and pass in update mode, else
 * read the file, fail if it cannot be opened, and compare. For text an empty lineDiff is the match
 * itself; bytes are judged by equality, and their hex dumps go through lineDiff only to explain a
 * failure.
 */
#include "Golden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace mvtest {

namespace {

// Unset or not a number reads as 0, so the files are rewritten only on an exact 1.
bool updating()
{
    return qEnvironmentVariableIntValue("MORVANE_UPDATE_GOLDEN") == 1;
}

bool writeGolden(const QString &path, const QByteArray &bytes, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // QSaveFile replaces the target only in commit(), so a short or failed write leaves the old
    // golden file whole.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

// The file's bytes, or the failure that says how to make it.
::testing::AssertionResult readGolden(const QString &relative, QByteArray *bytes)
{
    QFile f(goldenPath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << f.fileName().toStdString()
                                             << " (run the test with MORVANE_UPDATE_GOLDEN=1 to write it)";
    *bytes = f.readAll();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult update(const QString &relative, const QByteArray &bytes)
{
    QString error;
    if (!writeGolden(goldenPath(relative), bytes, &error))
        return ::testing::AssertionFailure() << "cannot write " << goldenPath(relative).toStdString() << ": " << error.toStdString();
    return ::testing::AssertionSuccess();
}

// A final newline ends the last line rather than starting an empty one: "a\nb\n" and "a\nb" both
// give two lines, and an empty text gives none. Only one empty entry is dropped, so a blank line
// at the end still counts.
QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QString goldenPath(const QString &relative)
{
    return QStringLiteral(MORVANE_GOLDEN_DIR "/") + relative;
}

QString hexDump(const QByteArray &bytes)
{
    QString out;
    for (qsizetype at = 0; at < bytes.size(); at += 16) {
        QString hex, ascii;
        for (qsizetype i = at; i < at + 16; ++i) {
            if (i < bytes.size()) {
                // Unsigned, since a negative char would be widened with its sign and print more
                // than two digits.
                const auto b = static_cast<unsigned char>(bytes[i]);
                hex += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0'));
                ascii += b >= 0x20 && b < 0x7f ? QChar(b) : QLatin1Char('.');
            } else {
                // Three blanks for each missing byte keep the text column aligned in a short last
                // line.
                hex += QStringLiteral("   ");
            }
        }
        out += QStringLiteral("%1  %2 |%3|\n").arg(at, 8, 16, QLatin1Char('0')).arg(hex, ascii);
    }
    return out;
}

QString lineDiff(const QString &expectedText, const QString &actualText, const LineMatch &sameLine)
{
    const QStringList a = splitLines(expectedText);
    const QStringList b = splitLines(actualText);
    const auto same = [&](const QString &x, const QString &y) { return sameLine ? sameLine(x, y) : x == y; };
    // The common head and tail first, so the table below covers only the middle.
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && same(a[head], b[head]))
        ++head;
    qsizetype tail = 0;
    // Bounded by what head left, so no line is counted twice: for one line "x" against two of
    // them, head is 1, tail stays 0 and one added line remains.
    while (tail < a.size() - head && tail < b.size() - head && same(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
        ++tail;
    const qsizetype n = a.size() - head - tail, m = b.size() - head - tail;
    if (n == 0 && m == 0)
        return QString();

    // The edit script: ' ' kept, '-' only in the file, '+' only in the actual text.
    struct Step {
        char op;
        QString line;
    };
    std::vector<Step> steps;
    for (qsizetype i = 0; i < head; ++i)
        steps.push_back({' ', a[i]});
    // The table takes about n * m cells, so beyond 4,000,000 (2000 lines against 2000) the middle
    // is given as all removed, then all added.
    if (n * m <= 4'000'000) {
        // Longest common subsequence of the middle.
        std::vector<std::vector<int>> lcs(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
        // lcs[i][j] is the most lines the two middles can share from i and j on; filling from the
        // end lets the walk below go forwards. The extra row and column of zeros stand for a side
        // used up.
        for (qsizetype i = n - 1; i >= 0; --i)
            for (qsizetype j = m - 1; j >= 0; --j)
                lcs[i][j] = same(a[head + i], b[head + j]) ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        qsizetype i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && same(a[head + i], b[head + j])) {
                steps.push_back({' ', a[head + i]});
                ++i, ++j;
            } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
                // On a tie the file's line goes first, so a replaced line reads "-" then "+".
                steps.push_back({'-', a[head + i++]});
            } else {
                steps.push_back({'+', b[head + j++]});
            }
        }
    } else {
        for (qsizetype i = 0; i < n; ++i)
            steps.push_back({'-', a[head + i]});
        for (qsizetype j = 0; j < m; ++j)
            steps.push_back({'+', b[head + j]});
    }
    for (qsizetype i = a.size() - tail; i < a.size(); ++i)
        steps.push_back({' ', a[i]});

    // Each change with two lines around it, at most 80 lines shown.
    const int context = 2;
    // Marks may overlap, so changes close together share one hunk: changes at steps 5 and 8 show
    // steps 3 to 10 unbroken.
    std::vector<bool> shown(steps.size(), false);
    for (size_t s = 0; s < steps.size(); ++s)
        if (steps[s].op != ' ')
            for (size_t k = s >= context ? s - context : 0; k < std::min(steps.size(), s + context + 1); ++k)
                shown[k] = true;
    QStringList out;
    int lineNo = 0; // the file's line of the step
    bool gap = false;
    for (size_t s = 0; s < steps.size(); ++s) {
        // An added line has no number in the file, so it is not counted; a hunk that opens with
        // one is headed by the number of the file line that would follow it.
        if (steps[s].op != '+')
            ++lineNo;
        if (!shown[s]) {
            gap = true;
            continue;
        }
        if (gap || out.isEmpty())
            out << QStringLiteral("@@ line %1").arg(steps[s].op == '+' ? lineNo + 1 : lineNo);
        gap = false;
        out << QChar::fromLatin1(steps[s].op) + QLatin1Char(' ') + steps[s].line;
        if (out.size() >= 80) {
            out << QStringLiteral("... (more differences)");
            break;
        }
    }
    return out.join(QLatin1Char('\n'));
}

::testing::AssertionResult matchesGolden(const QString &relative, const QString &actual, const LineMatch &same)
{
    // Comes before any reading, so a file that does not exist yet can be made.
    if (updating())
        return update(relative, actual.toUtf8());
    QByteArray expected;
    if (::testing::AssertionResult read = readGolden(relative, &expected); !read)
        return read;
    const QString diff = lineDiff(QString::fromUtf8(expected), actual, same);
    if (diff.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from " << goldenPath(relative).toStdString()
                                         << " (MORVANE_UPDATE_GOLDEN=1 rewrites it):\n"
                                         << diff.toStdString();
}

::testing::AssertionResult matchesGoldenBytes(const QString &relative, const QByteArray &actual)
{
    if (updating())
        return update(relative, actual);
    QByteArray expected;
    if (::testing::AssertionResult read = readGolden(relative, &expected); !read)
        return read;
    if (expected == actual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs from " << goldenPath(relative).toStdString() << " (" << expected.size()
                                         << " bytes there, " << actual.size() << " made; MORVANE_UPDATE_GOLDEN=1 rewrites it):\n"
                                         << lineDiff(hexDump(expected), hexDump(actual)).toStdString();
}

} // namespace mvtest
