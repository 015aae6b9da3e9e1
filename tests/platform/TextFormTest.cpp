// One form of a text: a text entering the program is cleaned of what has no place in a
// one-line value; the connection's statements, the bulk statements and the server's copy
// stream store the same bytes of any text on both kinds; and a stamp made through Qt's
// reading of the stored rows equals the one made from the database library's bytes, whatever
// the bytes (texts that entered elsewhere, bytes that are no UTF-8).
#include "BulkStatement.h"
#include "CopyRows.h"
#include "Database.h"
#include "HostileTexts.h"
#include "NativeRead.h"
#include "TestHarness.h"
#include "TextForm.h"

#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>

namespace {

using mvtest::kHostileTexts;

class EnteredText : public ::testing::TestWithParam<mvtest::THostileText> {};

TEST_P(EnteredText, KeepsWhatAOneLineValueHoldsAndDropsTheRest)
{
    const mvtest::THostileText &row = GetParam();
    const QString entered = mv::enteredText(row.text);
    EXPECT_EQ(entered, row.entered);
    EXPECT_EQ(mv::isEnteredText(row.text), row.text == row.entered);
    EXPECT_TRUE(mv::isEnteredText(entered));
    // An entered text needs nothing more to be stored or stamped as it stands.
    EXPECT_TRUE(mv::isStoredForm(entered));
    EXPECT_TRUE(mv::plainStampText(entered));
}

INSTANTIATE_TEST_SUITE_P(Rows, EnteredText, ::testing::ValuesIn(kHostileTexts), mvtest::RowName());

TEST(EnteredText, ARunOfBreaksIsOneBlankAndTypedBlanksStay)
{
    EXPECT_EQ(mv::enteredText(u"a\r\n\r\nb"), QStringLiteral("a b"));
    EXPECT_EQ(mv::enteredText(u"a \t b"), QStringLiteral("a   b"));
    EXPECT_EQ(mv::enteredText(mvtest::units({u'a', u'\r', 0, u'\n', u'b'})), QStringLiteral("a b"));
    EXPECT_EQ(mv::enteredText(u"\u2028a\u2029"), QStringLiteral(" a "));
    EXPECT_EQ(mv::enteredText(u"  "), QStringLiteral("  "));
    EXPECT_EQ(mv::enteredText(u""), QString());
}

// The stored bytes of row id of tbText, as the database library holds them.
QByteArray storedBytes(mv::Connection &conn, int id)
{
    TNativeRead read(conn, QStringLiteral("select f_text from tbText where f_id = ?"), {id});
    if (!read.next())
        return QByteArrayLiteral("<no row>");
    return read.native(0).bytes.toByteArray();
}

class TextForms : public mvtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        conn().run(QStringLiteral("create table tbText (f_id integer, f_text varchar(60))"));
    }

    // Every row's part of a stamp through Qt's reading equals the part made from the library's
    // bytes, and the stamps of the whole table too.
    void expectStampsAgree()
    {
        const QString sql = QStringLiteral("select * from tbText order by f_id");
        QSqlQuery q = conn().query(sql);
        TNativeRead native(conn(), sql);
        int rows = 0;
        while (q.next()) {
            ASSERT_TRUE(native.next());
            const QVariantList values = {q.value(0), q.value(1)};
            EXPECT_EQ(mv::RowsStamp::rowPart(values).toHex(), native.stampPart(2).toHex())
                << "row " << q.value(0).toInt() << ": " << q.value(1).toString().toUtf8().toHex().toStdString() << " read as "
                << native.native(1).bytes.toByteArray().toHex().toStdString();
            ++rows;
        }
        EXPECT_FALSE(native.next());
        EXPECT_GT(rows, 0);
    }
};

// Each way of writing stores the text's stored form, byte for byte, on both kinds: the file
// database dropped a leading mark only when given UTF-16, mangled halves of characters, and
// the server refused a NUL through one way and cut the text at it through the other.
TEST_P(TextForms, EveryWayOfWritingStoresTheSameText)
{
    const mvtest::THostileText &row = mvtest::currentRow(kHostileTexts);
    {
        mv::Transaction tx(conn());
        conn().run(QStringLiteral("insert into tbText values (?, ?)"), {1, row.text});
        TBulkStatement bulk(conn(), QStringLiteral("insert into tbText values (?, ?), (?, ?)"));
        bulk.add(2);
        bulk.add(row.text);
        bulk.add(3);
        bulk.add(QVariant(row.text));
        bulk.exec();
        if (TCopyRows::available(conn())) {
            TCopyRows copy(conn(), QStringLiteral("tbText"), {QStringLiteral("f_id"), QStringLiteral("f_text")});
            copy.add(4);
            copy.add(row.text);
            copy.endRow();
            copy.finish();
        }
        tx.commit();
    }
    const QByteArray expected = mv::storedText(row.text).toUtf8();
    for (int id : {1, 2, 3, 4}) {
        if (id == 4 && kind() == mv::DbKind::Sqlite)
            continue;
        EXPECT_EQ(storedBytes(conn(), id).toHex(), expected.toHex()) << "way " << id;
        // Read back as it was stored on both kinds: the file database's library reads no
        // stored character as another (it reads U+FFFE and U+FFFF as U+FFFD).
        EXPECT_EQ(conn().scalar(QStringLiteral("select f_text from tbText where f_id = ?"), {id}).toString().toUtf8().toHex(),
                  expected.toHex())
            << "way " << id;
    }
    // The text is found by itself as it was written.
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbText where f_text = ?"), {row.text}).toInt(),
              kind() == mv::DbKind::Sqlite ? 3 : 4);
    expectStampsAgree();
}

MORVANE_DB_ROWS(TextForms, kHostileTexts);

// Texts stored by another program, or by this one before, without the stored form: the two
// readings of them differ (a mark at the start, noncharacters, a half of a character and, on
// the file database, bytes that are no UTF-8 at all), their stamps may not.
class ForeignTexts : public TextForms {
protected:
    // The hostile texts through Qt's driver without the connection's binding, and on the file
    // database bytes as they stand, read as text.
    void storeForeignTexts()
    {
        int id = 0;
        auto raw = [&](const QString &text) {
            QSqlQuery q(conn().db());
            ASSERT_TRUE(q.prepare(QStringLiteral("insert into tbText values (?, ?)")));
            q.addBindValue(++id);
            q.addBindValue(text);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        };
        for (const mvtest::THostileText &row : kHostileTexts)
            if (kind() == mv::DbKind::Sqlite || !row.text.contains(QChar(0)))
                raw(row.text);
        if (kind() == mv::DbKind::Sqlite) {
            for (const QByteArray &bytes :
                 {QByteArray("\x80"), QByteArray("a\xC3"), QByteArray("\xED\xA0\x80"), QByteArray("x\xED\xB8\x80y"),
                  QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xE5\x85\xA5"), QByteArray("\xF8\x88\x80\x80\x80"), QByteArray("\xC0\xAF"),
                  QByteArray("\xEF\xBF\xBE\x80"), QByteArray("\xE5\x85", 2), QByteArray("a\0\xFF", 3), QByteArray("\x9F"),
                  QByteArray("\xE5\x85\xA5\x9F\xE5\xBA\x93")})
                conn().run(QStringLiteral("insert into tbText values (?, cast(? as text))"), {++id, bytes});
        }
    }
};

TEST_P(ForeignTexts, StampsOfTextsStoredElsewhereAgree)
{
    storeForeignTexts();
    expectStampsAgree();
}

// Every way of reading a text gives the same text, so the stamp of rows read one way is the
// stamp of the same rows read another: Qt's driver, the reads straight from the library (a
// value, a text, rows kept whole) and the short reads inside a transaction and outside one.
TEST_P(ForeignTexts, EveryReadingOfAStoredTextIsTheSame)
{
    storeForeignTexts();
    const QString sql = QStringLiteral("select f_id, f_text from tbText order by f_id");
    QList<QStringList> driver;
    QSqlQuery q = conn().query(sql);
    while (q.next())
        driver.append({q.value(0).toString(), q.value(1).toString()});
    ASSERT_FALSE(driver.isEmpty());
    // Each reading's spelling in a stamp: a mark at the start or a noncharacter the readings
    // give apart are spelt alike, bytes that are no UTF-8 must be read alike.
    auto hex = [](const QString &text) { return mv::stampText(text).toHex().toStdString(); };

    const QList<QStringList> outside = conn().textRows(sql);
    ASSERT_EQ(outside.size(), driver.size());
    for (qsizetype i = 0; i < driver.size(); ++i)
        EXPECT_EQ(hex(outside[i][1]), hex(driver[i][1])) << "a short read outside a transaction, row " << driver[i][0].toStdString();
    {
        mv::Transaction tx(conn());
        const QList<QStringList> inside = conn().textRows(sql);
        ASSERT_EQ(inside.size(), driver.size());
        for (qsizetype i = 0; i < driver.size(); ++i)
            EXPECT_EQ(hex(inside[i][1]), hex(driver[i][1])) << "a short read in a transaction, row " << driver[i][0].toStdString();
    }
    TNativeRead native(conn(), sql);
    TNativeRows kept(2);
    for (const QStringList &row : driver) {
        ASSERT_TRUE(native.next());
        kept.append(native);
        EXPECT_EQ(hex(native.text(1)), hex(row[1])) << "the library's text, row " << row[0].toStdString();
        EXPECT_EQ(hex(native.value(1).toString()), hex(row[1])) << "the library's value, row " << row[0].toStdString();
        EXPECT_EQ(mv::RowsStamp::rowPart({row[0].toInt(), native.text(1)}).toHex(),
                  mv::RowsStamp::rowPart({row[0].toInt(), row[1]}).toHex())
            << "stamps of the two readings, row " << row[0].toStdString();
    }
    for (qsizetype i = 0; i < driver.size(); ++i)
        EXPECT_EQ(hex(kept.text(i, 1)), hex(driver[i][1])) << "rows kept whole, row " << driver[i][0].toStdString();
}

MORVANE_DB_SUITE(ForeignTexts);

} // namespace
