// Golden files: outputs a test pins, kept in the source tree under tests/golden/<area>/.
// A test compares what it made with its file; run with MORVANE_UPDATE_GOLDEN=1 it writes the
// file instead (and passes), so a deliberate change of an output is one run and a look at
// `git diff tests/golden`.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace mvtest {

// The file's path: tests/golden/<relative>.
QString goldenPath(const QString &relative);

// Two lines that count as the same (the expected one from the file, then the actual one).
using LineMatch = std::function<bool(const QString &expected, const QString &actual)>;

// Text compared line by line, exactly unless `same` says otherwise; a mismatch fails with
// the differing lines and a few around them ("-" the file's, "+" the actual).
::testing::AssertionResult matchesGolden(const QString &relative, const QString &actual, const LineMatch &same = {});

// Bytes compared exactly; a mismatch fails with a diff of the two hex dumps.
::testing::AssertionResult matchesGoldenBytes(const QString &relative, const QByteArray &actual);

// 16 bytes a line: offset, hex, printable ASCII.
QString hexDump(const QByteArray &bytes);

// The diff the comparisons show: empty when the texts match.
QString lineDiff(const QString &expected, const QString &actual, const LineMatch &same = {});

} // namespace mvtest
