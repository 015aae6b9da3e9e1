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
        if (id == 4 && kind() == mv::DbKind::Jet)
            continue;
        EXPECT_EQ(storedBytes(conn(), id).toHex(), expected.toHex()) << "way " << id;
    }
    // The text is found by itself as it was written.
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbText where f_text = ?"), {row.text}).toInt(),
              kind() == mv::DbKind::Jet ? 3 : 4);
    expectStampsAgree();
}

MORVANE_DB_ROWS(TextForms, kHostileTexts);

// Texts stored by another program, or by this one before, without the stored form: the two
// readings of them differ (a mark at the start, noncharacters, a half of a character and, on
// the file database, bytes that are no UTF-8 at all), their stamps may not.
class ForeignTexts : public TextForms {};

TEST_P(ForeignTexts, StampsOfTextsStoredElsewhereAgree)
{
    // Through Qt's driver without the connection's binding.
    int id = 0;
    auto raw = [&](const QString &text) {
        QSqlQuery q(conn().db());
        ASSERT_TRUE(q.prepare(QStringLiteral("insert into tbText values (?, ?)")));
        q.addBindValue(++id);
        q.addBindValue(text);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    };
    for (const mvtest::THostileText &row : kHostileTexts)
        if (kind() == mv::DbKind::Jet || !row.text.contains(QChar(0)))
            raw(row.text);
    if (kind() == mv::DbKind::Jet) {
        // Bytes as they stand, read as text.
        for (const QByteArray &bytes :
             {QByteArray("\x80"), QByteArray("a\xC3"), QByteArray("\xED\xA0\x80"), QByteArray("x\xED\xB8\x80y"),
              QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xE5\x85\xA5"), QByteArray("\xF8\x88\x80\x80\x80"), QByteArray("\xC0\xAF"),
              QByteArray("\xEF\xBF\xBE\x80"), QByteArray("\xE5\x85", 2), QByteArray("a\0\xFF", 3)})
            conn().run(QStringLiteral("insert into tbText values (?, cast(? as text))"), {++id, bytes});
    }
    expectStampsAgree();
}

MORVANE_DB_SUITE(ForeignTexts);

} // namespace
