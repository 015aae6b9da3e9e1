// What the tests of the archive library share: a working folder with its own temporary
// folder, and the exports called with texts of this program.
#pragma once

#include "TestHarness.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace pubtest {

// A working folder (the current folder) whose temporary folder is its own "tmp": what the
// library leaves there can be checked, and nothing is shared with other test programs.
class PubTest : public mvtest::WorkspaceTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QString tempDir() const { return path(QStringLiteral("tmp")); }

private:
    QByteArray m_oldTmp;
    bool m_hadTmp = false;
};

int zip(const QString &source, const QString &target, int limit, const QString &caption, int mode);
int unzip(const QString &archive, const QString &target, const QString &caption, int mode);

void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
QStringList fileNames(const QString &folder); // plain files, sorted

// Test data: text, zeros and random bytes in turn.
QByteArray mixedData(qsizetype size, std::uint32_t seed);
QByteArray randomBytes(qsizetype size, std::uint32_t seed);

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values);

} // namespace pubtest
