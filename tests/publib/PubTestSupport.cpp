/*
 * Gives the library's tests a temporary folder of their own, calls into the exported functions,
 * and repeatable test data. SetUp redirects TMPDIR after the base fixture is ready, and TearDown
 * puts it back before the base fixture cleans up, so tests can check what is left in that folder.
 * The call helpers turn text into GBK, and the generators depend only on size and seed, so
 * expected bytes can be made again and need not be stored.
 */
#include "PubTestSupport.h"

#include "Gbk.h"
#include "QuarnPub.h"

#include <QDir>
#include <QFile>
#include <random>

namespace pubtest {

void PubTest::SetUp()
{
    mvtest::WorkspaceTest::SetUp();
    if (HasFatalFailure())
        return;
    QDir().mkpath(tempDir());
    // Kept apart from the value, because qgetenv() returns an empty array both for an unset
    // variable and for an empty one.
    m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    m_oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tempDir().toLocal8Bit());
    // Confirms that Qt really uses the new folder; otherwise checks on its contents would prove
    // nothing.
    ASSERT_EQ(QDir::tempPath(), tempDir());
}

void PubTest::TearDown()
{
    if (m_hadTmp)
        qputenv("TMPDIR", m_oldTmp);
    else
        qunsetenv("TMPDIR");
    mvtest::WorkspaceTest::TearDown();
}

int zip(const QString &source, const QString &target, int limit, const QString &caption, int mode)
{
    return QuarnZip(mv::toGbk(source).constData(), mv::toGbk(target).constData(), limit, mv::toGbk(caption).constData(), mode);
}

int unzip(const QString &archive, const QString &target, const QString &caption, int mode)
{
    return QuarnUnZip(mv::toGbk(archive).constData(), mv::toGbk(target).constData(), mv::toGbk(caption).constData(), mode);
}

// A failed ASSERT leaves this helper only: the calling test is marked as failed but carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker text tells a file that cannot be opened from one that is empty.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

QStringList fileNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.sort();
    return names;
}

QByteArray randomBytes(qsizetype size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char(rng() & 0xFF);
    return out;
}

// Strings together runs of text, zero bytes and noise until exactly size bytes are made. The first
// run is text and at least 1000 bytes long, so a size of 1000 or less gives text alone.
QByteArray mixedData(qsizetype size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    static const char *words[] = {"库存", "material ", "0001 ", "入库单 ", "12.50\t", "\r\n", "仓库", "supplier ", "2003-01-15 ", "数量 "};
    QByteArray out;
    out.reserve(size);
    int kind = 0;
    while (out.size() < size) {
        const qsizetype piece = std::min<qsizetype>(size - out.size(), 1000 + rng() % 30000);
        if (kind == 0) {
            QByteArray text;
            while (text.size() < piece)
                text += mv::toGbk(QString::fromUtf8(words[rng() % 10]));
            // The cut may split a two-byte character, which does no harm because the result is
            // used as plain bytes.
            out += text.left(piece);
        } else if (kind == 1) {
            out += QByteArray(piece, '\0');
        } else {
            out += randomBytes(piece, rng());
        }
        kind = (kind + 1) % 3;
    }
    return out;
}

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(std::uint8_t(v));
    return out;
}

} // namespace pubtest
