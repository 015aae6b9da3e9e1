#include "TableFile.h"
#include "TestHarness.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>

using mvtest::DatabaseTest;

class TableFileDb : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString blob = kind() == mv::DbKind::Sqlite ? QStringLiteral("blob") : QStringLiteral("bytea");
        for (const char *t : {"tbPrnCell", "tbPrnCellCopy"})
            conn().run(QStringLiteral("create table %1 (f_Id integer, f_Text varchar(100), f_Num double precision, "
                                      "f_Pic %2)")
                           .arg(QLatin1String(t), blob));
        conn().run(QStringLiteral("insert into tbPrnCell values (?, ?, ?, ?)"),
                   {1, QStringLiteral("原材料 入库单,'逗号＇"), 0.1 + 0.2, QByteArray("\x00\x01\xFF", 3)});
        conn().run(QStringLiteral("insert into tbPrnCell values (?, ?, ?, ?)"), {2, QVariant(), -1e300, QVariant()});
        conn().run(QStringLiteral("insert into tbPrnCell values (?, ?, ?, ?)"), {3, QStringLiteral(""), 0.0, QVariant()});
    }
};

TEST_P(TableFileDb, TableRoundTripsExactlyIntoAnotherTable)
{
    QString error;
    const QString file = path(QStringLiteral("tbPrnCell"));
    ASSERT_TRUE(mv::saveTable(conn(), QStringLiteral("tbPrnCell"), file, &error)) << error.toStdString();
    mv::TableData data;
    ASSERT_TRUE(mv::readTableFile(file, data, &error)) << error.toStdString();
    ASSERT_EQ(data.columns.size(), 4);
    EXPECT_EQ(data.columnIndex(QStringLiteral("F_TEXT")), 1);
    EXPECT_EQ(data.columns[2].type, mv::ColumnType::Float);
    ASSERT_EQ(data.rows.size(), 3);
    ASSERT_TRUE(mv::insertTableRows(conn(), QStringLiteral("tbPrnCellCopy"), data, &error)) << error.toStdString();

    QSqlQuery q = conn().query(QStringLiteral("select f_Id, f_Text, f_Num, f_Pic from tbPrnCellCopy order by f_Id"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("原材料 入库单,'逗号＇"));
    EXPECT_EQ(q.value(2).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(q.value(3).toByteArray(), QByteArray("\x00\x01\xFF", 3));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.isNull(1)); // NULL stays NULL
    EXPECT_EQ(q.value(2).toDouble(), -1e300);
    EXPECT_TRUE(q.isNull(3));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.isNull(1)); // and an empty text stays empty
    EXPECT_EQ(q.value(1).toString(), QString());
    EXPECT_FALSE(q.next());
}

TEST_P(TableFileDb, FailingInsertLeavesNoRow)
{
    mv::TableData data;
    data.columns = {{QStringLiteral("f_Id"), mv::ColumnType::Integer}, {QStringLiteral("f_Text"), mv::ColumnType::Text}};
    data.rows = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}};
    conn().run(QStringLiteral("create table tbStrict (f_Id integer primary key, f_Text varchar(10))"));
    conn().run(QStringLiteral("insert into tbStrict values (2, 'x')"));
    QString error;
    EXPECT_FALSE(mv::insertTableRows(conn(), QStringLiteral("tbStrict"), data, &error));
    // The database's words go to the log.
    EXPECT_EQ(error, QStringLiteral("表“tbStrict”的数据没有写入（详细原因已记入日志）"));
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbStrict")).toInt(), 1);
    EXPECT_FALSE(mv::insertTableRows(conn(), QStringLiteral("tbMissing"), data, &error));
}

// The bytes a saved table gives are what backups on other desktops read: a table of many
// rows (more than the writer holds at once), with nulls in the first rows of typed columns,
// saved through the query path, is pinned by its digest on each kind.
TEST_P(TableFileDb, SavedTableKeepsItsBytes)
{
    const QString blob = kind() == mv::DbKind::Sqlite ? QStringLiteral("blob") : QStringLiteral("bytea");
    conn().run(QStringLiteral("create table tbMany (f_Id integer, f_Code varchar(20), f_Qty double precision, "
                              "f_Note varchar(200), f_Pic %1, f_Flag varchar(1))")
                   .arg(blob));
    {
        mv::Transaction tx(conn());
        QSqlQuery ins = conn().prepared(QStringLiteral("insert into tbMany values (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < 60000; ++i)
            conn().execPrepared(ins, {i, i < 3 ? QVariant() : QVariant(QStringLiteral("%1").arg(i % 977, 9, 10, QLatin1Char('0'))),
                                      i < 5 ? QVariant() : QVariant(double(i % 17) * 0.1 - 0.5),
                                      i % 5 ? QVariant(QStringLiteral("备注，第%1行'").arg(i)) : QVariant(QString()),
                                      i % 7 ? QVariant() : QVariant(QByteArray(i % 11, char(i))), QStringLiteral("0")});
        tx.commit();
    }
    const QString file = path(QStringLiteral("tbMany"));
    QString error;
    ASSERT_TRUE(mv::saveTable(conn(), QStringLiteral("tbMany"), file, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(digest.toStdString(), kind() == mv::DbKind::Sqlite ? "0d773e84ced46d15d464f429cd1fa0fa3eeedc84d853fa6e32d422f6bd5c3534"
                                                                 : "48cb6f398dd7428c37a13dd82d5203d3644a0c6caef2f2abcbfba5c41e1ed254");
    mv::TableData back;
    ASSERT_TRUE(mv::readTableFile(file, back, &error)) << error.toStdString();
    ASSERT_EQ(back.rows.size(), 60000);
    EXPECT_EQ(back.columns[1].type, mv::ColumnType::Text);
    EXPECT_EQ(back.columns[2].type, mv::ColumnType::Float);
    EXPECT_EQ(back.rows[59999][0].toLongLong(), 59999);
    // Read as they come, a piece of the file at a time (rows lying across the pieces' edges),
    // the rows are the same, and the same again after a rewind.
    mv::TableFileReader reader;
    ASSERT_TRUE(reader.open(file, &error)) << error.toStdString();
    for (int pass = 0; pass < 2; ++pass) {
        qsizetype n = 0;
        for (QVariantList row; reader.next(row); ++n)
            ASSERT_EQ(row, back.rows[n]) << n;
        EXPECT_EQ(n, 60000);
        EXPECT_TRUE(reader.error().isEmpty());
        ASSERT_TRUE(reader.rewind());
    }
}

// A received file that is cut short after it was checked (another program still writing
// it, a disk giving out) ends the load with its error and leaves no row behind.
TEST_P(TableFileDb, FileCutShortAfterOpenInsertsNothing)
{
    conn().run(QStringLiteral("create table tbCut (f_Id integer, f_Text varchar(100))"));
    mv::TableData data;
    data.columns = {{QStringLiteral("f_Id"), mv::ColumnType::Integer}, {QStringLiteral("f_Text"), mv::ColumnType::Text}};
    for (int i = 0; i < 3000; ++i)
        data.rows.append({qint64(i), QStringLiteral("第%1行").arg(i)});
    const QString file = path(QStringLiteral("tbCut"));
    QString error;
    ASSERT_TRUE(mv::saveTableFile(data, file, &error)) << error.toStdString();
    mv::TableFileReader reader;
    ASSERT_TRUE(reader.open(file, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() / 2));
    EXPECT_FALSE(mv::insertTableRows(conn(), QStringLiteral("tbCut"), reader, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("损坏"))) << error.toStdString();
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbCut")).toInt(), 0);
}

MORVANE_DB_SUITE(TableFileDb);

class TableFileDamage : public mvtest::WorkspaceTest {
protected:
    QByteArray sample()
    {
        mv::TableData data;
        data.columns = {{QStringLiteral("f_clbm"), mv::ColumnType::Text},
                        {QStringLiteral("f_sl"), mv::ColumnType::Float},
                        {QStringLiteral("f_n"), mv::ColumnType::Integer},
                        {QStringLiteral("f_b"), mv::ColumnType::Bool}};
        data.rows = {{QStringLiteral("0101"), 1.5, qint64(7), true}, {QStringLiteral("材料"), QVariant(), qint64(-1), false}};
        EXPECT_TRUE(mv::saveTableFile(data, path(QStringLiteral("t")), nullptr));
        QFile f(path(QStringLiteral("t")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    bool readBytes(const QByteArray &bytes, mv::TableData &out, QString *error)
    {
        QFile f(path(QStringLiteral("d")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const bool whole = mv::readTableFile(path(QStringLiteral("d")), out, error);
        // A reader that takes the rows as they come refuses and reads exactly the same.
        mv::TableFileReader reader;
        QString readerError;
        EXPECT_EQ(reader.open(path(QStringLiteral("d")), &readerError), whole) << readerError.toStdString();
        if (whole) {
            QList<QVariantList> streamed;
            for (QVariantList row; reader.next(row);)
                streamed.append(row);
            EXPECT_TRUE(reader.error().isEmpty());
            EXPECT_EQ(streamed.size(), out.rows.size());
            for (qsizetype i = 0; i < streamed.size() && i < out.rows.size(); ++i)
                EXPECT_EQ(streamed[i], out.rows[i]) << i;
        } else if (error) {
            EXPECT_EQ(readerError, *error);
        }
        return whole;
    }
};

TEST_F(TableFileDamage, GoodFileReadsBack)
{
    QByteArray good = sample();
    mv::TableData out;
    ASSERT_TRUE(readBytes(good, out, nullptr));
    ASSERT_EQ(out.rows.size(), 2);
    EXPECT_EQ(out.rows[1][0].toString(), QStringLiteral("材料"));
    EXPECT_FALSE(out.rows[1][1].isValid());
    EXPECT_EQ(out.rows[0][3].toBool(), true);
}

TEST_F(TableFileDamage, DamagedFilesAreRefusedWhole)
{
    const QByteArray good = sample();
    QList<QByteArray> bad;
    bad << QByteArray() << good.left(5) << good.left(good.size() - 1) << good.left(good.size() / 2) << good + "x";
    QByteArray magic = good;
    magic[0] = 'X';
    bad << magic;
    // Every single flipped byte is caught.
    for (int i = 6; i < good.size(); ++i) {
        QByteArray b = good;
        b[i] = char(b[i] ^ 0x5A);
        bad << b;
    }
    for (const QByteArray &b : bad) {
        mv::TableData out;
        out.rows = {{1}};
        QString error;
        EXPECT_FALSE(readBytes(b, out, &error));
        EXPECT_TRUE(out.rows.isEmpty() && out.columns.isEmpty());
        EXPECT_TRUE(error.contains(QStringLiteral("损坏")) || error.contains(QStringLiteral("无法"))) << error.toStdString();
    }
    QString error;
    mv::TableData out;
    EXPECT_FALSE(mv::readTableFile(path(QStringLiteral("nofile")), out, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A file with a correct checksum can still lie about its counts (written by a faulty
// program); such a file is refused before anything is allocated for it.
TEST_F(TableFileDamage, CountsBeyondTheFileAreRefused)
{
    auto withCrc = [](QByteArray b) {
        quint32 c = 0xFFFFFFFFu;
        for (char ch : b) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        c ^= 0xFFFFFFFFu;
        for (int i = 0; i < 4; ++i)
            b.append(char((c >> (8 * i)) & 0xFF));
        return b;
    };
    const QByteArray oneColumn = QByteArray("MVTBL1") + QByteArray("\x01\x00\x00\x00", 4) + QByteArray("\x01", 1)
                                 + QByteArray("\x01\x00\x00\x00", 4) + "a";
    const QList<QByteArray> cases = {
        // 2^40 rows, no data
        withCrc(oneColumn + QByteArray("\x00\x00\x00\x00\x00\x01\x00\x00", 8)),
        // one row whose text claims 4 GB
        withCrc(oneColumn + QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + QByteArray("\x01\xFF\xFF\xFF\xFF", 5)),
        // an unknown value tag
        withCrc(oneColumn + QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + QByteArray("\x09", 1)),
        // 100000 columns
        withCrc(QByteArray("MVTBL1") + QByteArray("\xA0\x86\x01\x00", 4)),
    };
    for (const QByteArray &b : cases) {
        mv::TableData out;
        EXPECT_FALSE(readBytes(b, out, nullptr));
        EXPECT_TRUE(out.columns.isEmpty());
    }
    mv::TableData ok;
    EXPECT_TRUE(readBytes(withCrc(oneColumn + QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8) + QByteArray("\x00", 1)), ok, nullptr));
    EXPECT_EQ(ok.rows.size(), 1);
}

// A table in memory takes about the bytes of its file, whatever its values: small numbers
// and nulls used to take a 32-byte value object each.
TEST_F(TableFileDamage, LoadedTableStaysNearTheSizeOfItsFile)
{
    mv::TableData data;
    data.columns = {{QStringLiteral("f_Id"), mv::ColumnType::Integer},
                    {QStringLiteral("f_Mark"), mv::ColumnType::Bool},
                    {QStringLiteral("f_Note"), mv::ColumnType::Text},
                    {QStringLiteral("f_Pic"), mv::ColumnType::Blob}};
    for (int i = 0; i < 20000; ++i)
        data.rows.append({qint64(i), i % 2 == 0, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("备注%1").arg(i)), QVariant()});
    const QString file = path(QStringLiteral("big.tbl"));
    QString error;
    ASSERT_TRUE(mv::saveTableFile(data, file, &error)) << error.toStdString();
    mv::TableData back;
    ASSERT_TRUE(mv::readTableFile(file, back, &error)) << error.toStdString();
    ASSERT_EQ(back.rows.size(), 20000);
    const qint64 fileSize = QFileInfo(file).size();
    EXPECT_LE(back.rows.memoryBytes(), fileSize + fileSize / 4) << "file " << fileSize;
    // The rows read back as they were saved, by index and in order.
    EXPECT_EQ(back.rows, data.rows);
    EXPECT_EQ(back.rows[12346], (QVariantList{qint64(12346), true, QStringLiteral("备注12346"), QVariant()}));
    EXPECT_EQ(back.rows[12345], (QVariantList{qint64(12345), false, QVariant(), QVariant()}));
    EXPECT_EQ(back.rows[19999][0].toLongLong(), 19999);
    qint64 sum = 0;
    for (const QVariantList &row : back.rows)
        sum += row[0].toLongLong();
    EXPECT_EQ(sum, qint64(19999) * 20000 / 2);
    // A row shorter than the first is filled with nulls when it is kept.
    mv::TableRows ragged{{1, 2}, {3}};
    EXPECT_EQ(ragged[1], (QVariantList{qint64(3), QVariant()}));
}

// A file that changes under an open reader: cut short, it ends the rows with an error (it
// never waits for bytes that will not come); changed in a value, the checksum over the rows
// read refuses its last row. Either way no read passes for a whole one.
struct TChangedFileCase {
    const char *name;
    std::function<void(QByteArray &)> change;
};

const TChangedFileCase kChangedFiles[] = {
    {"cut_in_the_rows", [](QByteArray &b) { b.truncate(b.size() / 2); }},
    {"cut_before_the_checksum", [](QByteArray &b) { b.chop(6); }},
    {"cut_to_the_header", [](QByteArray &b) { b.truncate(20); }},
    {"emptied", [](QByteArray &b) { b.clear(); }},
    // "第1234行" becomes "第1235行": every value still reads, only the checksum tells.
    {"value_changed",
     [](QByteArray &b) {
         const QByteArray from = QStringLiteral("第1234行").toUtf8();
         const qsizetype at = b.indexOf(from);
         ASSERT_GE(at, 0);
         b.replace(at, from.size(), QStringLiteral("第1235行").toUtf8());
     }},
    {"last_value_changed", [](QByteArray &b) { b[b.size() - 5] = char(b[b.size() - 5] ^ 0x01); }},
};

class ChangedTableFile : public mvtest::WorkspaceTest, public ::testing::WithParamInterface<TChangedFileCase> {};

TEST_P(ChangedTableFile, ReaderEndsWithAnError)
{
    mv::TableData data;
    data.columns = {{QStringLiteral("f_Id"), mv::ColumnType::Integer}, {QStringLiteral("f_Text"), mv::ColumnType::Text}};
    // Larger than the piece the reader holds at once, so the rows come in several reads.
    for (int i = 0; i < 60000; ++i)
        data.rows.append({qint64(i), QStringLiteral("第%1行").arg(i)});
    const QString file = path(QStringLiteral("t"));
    QString error;
    ASSERT_TRUE(mv::saveTableFile(data, file, &error)) << error.toStdString();
    mv::TableFileReader reader;
    ASSERT_TRUE(reader.open(file, &error)) << error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    GetParam().change(bytes);
    ASSERT_TRUE(f.resize(0) && f.seek(0) && f.write(bytes) == bytes.size());
    f.close();
    qint64 handed = 0;
    for (QVariantList row; reader.next(row);)
        ++handed;
    EXPECT_LT(handed, reader.rowCount());
    EXPECT_TRUE(reader.error().contains(QStringLiteral("损坏"))) << reader.error().toStdString();
    // Read again from the first row, the file is refused the same way.
    if (reader.rewind()) {
        handed = 0;
        for (QVariantList row; reader.next(row);)
            ++handed;
        EXPECT_LT(handed, reader.rowCount());
    }
    EXPECT_FALSE(reader.error().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangedTableFile, ::testing::ValuesIn(kChangedFiles), mvtest::RowName());
