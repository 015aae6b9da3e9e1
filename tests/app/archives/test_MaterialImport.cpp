// The material import from .xlsx workbooks on a real database of each kind.
#include "ArchiveServiceSupport.h"

#include "fun_MaterialImport.h"

#include <QFile>

using archivetest::ArchiveDbTest;
using archivetest::materialCaptions;
using archivetest::materialRow;
using archivetest::writeWorkbook;

namespace {

// The tests share one path: book() writes a workbook, ImportMaterialsFromFile() reads it back from
// disk, and field(), materials() and levelAndLeaf() then query the table, so the result struct is
// checked against what was really stored.
class MaterialImport : public ArchiveDbTest {
protected:
    // The file name is fixed, so a second call in one test puts its workbook where the first one
    // was; import a book before making the next. The captions go first, so rows[i] is Excel row i
    // + 1.
    QString book(const QList<QVariantList> &rows)
    {
        const QString file = path(QStringLiteral("材料.xlsx"));
        writeWorkbook(file, rows);
        return file;
    }
    // The column name is joined into the SQL because only values can be bound, so pass column
    // names written in the tests. A code that is not stored gives an empty text, the same as an
    // empty column would; the tests that look for a missing row therefore count the rows too.
    QString field(const QString &code, const QString &column)
    {
        return text(QStringLiteral("select ") + column + QStringLiteral(" from ") + kTable + QStringLiteral(" where f_clbm=?"), {code});
    }
    int materials() { return count(QStringLiteral("select count(*) from ") + kTable); }
};

TEST_P(MaterialImport, SkipKeepsAStoredCodeAndCoverReplacesIt)
{
    addMaterial(QStringLiteral("001"), QStringLiteral("旧钢材"), 1, 1);
    // The last argument of materialRow() overrides single cells as {column, value}: {7, 13}
    // arrives in f_clsl as 13, and {10, 10} in f_dwbl2 as 10.
    const QString file = book(
        {materialCaptions(), materialRow(QStringLiteral("001"), QStringLiteral("新钢材"), {{7, 13}}),
         materialRow(QStringLiteral("001001"), QStringLiteral("圆钢"), {{7, 17}, {9, QStringLiteral("箱")}, {10, 10}}),
         materialRow(QStringLiteral("002"), QStringLiteral("油料"))});
    TMaterialImportResult skip = ImportMaterialsFromFile(MainConnection(), file, imSkip, kPeriod);
    EXPECT_EQ(skip.status, TMaterialImportResult::Done) << skip.message.toStdString();
    // Three rows are read and 001 is already stored, so two go in and one is skipped; with the old
    // row that makes 3 materials.
    EXPECT_EQ(skip.dataRows, 3);
    EXPECT_EQ(skip.inserted, 2);
    EXPECT_EQ(skip.skipped, 1);
    EXPECT_EQ(materials(), 3);
    EXPECT_EQ(field(QStringLiteral("001"), QStringLiteral("f_clmc")), QStringLiteral("旧钢材"));
    // The rebuild after the import gives every fitting code its level and leaf flag.
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/0"));
    // The level follows from the code's length and the leaf flag from its children: 001001 is on
    // level 2 under 001, which makes 001 a non-leaf ("1/0"), while 002 has no children and stays
    // "1/1".
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001001")), QStringLiteral("2/1"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("002")), QStringLiteral("1/1"));
    EXPECT_EQ(field(QStringLiteral("001001"), QStringLiteral("f_dwbl2")).toDouble(), 10.0);

    // The first import has stored all three codes by now, so the same file in cover mode replaces
    // 3 and the count does not grow.
    TMaterialImportResult cover = ImportMaterialsFromFile(MainConnection(), file, imCover, kPeriod);
    EXPECT_EQ(cover.status, TMaterialImportResult::Done);
    EXPECT_EQ(cover.replaced, 3);
    EXPECT_EQ(materials(), 3);
    EXPECT_EQ(field(QStringLiteral("001"), QStringLiteral("f_clmc")), QStringLiteral("新钢材"));
    EXPECT_EQ(field(QStringLiteral("001"), QStringLiteral("f_clsl")).toDouble(), 13.0);
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/0"));
}

TEST_P(MaterialImport, EmptyNumberCellsTakeTheirDefaults)
{
    const QString file = book({materialCaptions(), materialRow(QStringLiteral("011"), QStringLiteral("空数"))});
    ASSERT_EQ(ImportMaterialsFromFile(MainConnection(), file, imSkip, kPeriod).status, TMaterialImportResult::Done);
    // The empty level and leaf flag are set by the rebuild from the code.
    EXPECT_EQ(levelAndLeaf(QStringLiteral("011")), QStringLiteral("1/1"));
    for (const char *column : {"f_dwbl2", "f_dwbl3", "f_zhjj", "f_jhcb", "f_zgkc", "f_zdkc", "f_cllb", "f_bzq"})
        EXPECT_EQ(field(QStringLiteral("011"), QString::fromLatin1(column)).toDouble(), 0.0) << column;
    // The tax rate is the exception among the numbers: an empty cell becomes 17, not 0.
    EXPECT_EQ(field(QStringLiteral("011"), QStringLiteral("f_clsl")).toDouble(), 17.0);
    // No where clause is needed, as 011 is the only material stored. The picture has to be null,
    // not merely empty.
    EXPECT_TRUE(value(QStringLiteral("select f_zp from ") + kTable).isNull());
}

TEST_P(MaterialImport, ABlankCodeEndsTheRows)
{
    // The row with no code is Excel row 5. Reading stops there, so 005 below it is left out
    // although it is valid, and the blank row itself is not counted: dataRows is 3, not 4 or 5.
    const QString file = book({materialCaptions(), materialRow(QStringLiteral("001"), QStringLiteral("甲")),
                               materialRow(QStringLiteral("002"), QStringLiteral("乙")),
                               materialRow(QStringLiteral("003"), QStringLiteral("丙")), materialRow(QString(), QStringLiteral("空编码")),
                               materialRow(QStringLiteral("005"), QStringLiteral("戊"))});
    const TMaterialImportResult r = ImportMaterialsFromFile(MainConnection(), file, imSkip, kPeriod);
    EXPECT_EQ(r.dataRows, 3);
    EXPECT_EQ(materials(), 3);
    EXPECT_EQ(field(QStringLiteral("005"), QStringLiteral("f_clmc")), QString());
}

TEST_P(MaterialImport, HeaderNeedsOneCaptionInItsPlace)
{
    QVariantList other;
    // 21 captions, 列1 to 列21, none of which is a material caption in its place.
    for (int i = 0; i < 21; ++i)
        other.append(QStringLiteral("列%1").arg(i + 1));
    const TMaterialImportResult refused = ImportMaterialsFromFile(
        MainConnection(), book({other, materialRow(QStringLiteral("001"), QStringLiteral("甲"))}), imSkip, kPeriod);
    EXPECT_EQ(refused.status, TMaterialImportResult::FormatError);
    EXPECT_EQ(refused.message, QStringLiteral("Excel数据格式错误！"));
    EXPECT_EQ(materials(), 0);

    // One right caption is enough even with the other 20 still wrong, and the spaces around it are
    // ignored.
    other[0] = QStringLiteral(" 材料编码 ");
    const TMaterialImportResult taken = ImportMaterialsFromFile(
        MainConnection(), book({other, materialRow(QStringLiteral("001"), QStringLiteral("甲"))}), imSkip, kPeriod);
    EXPECT_EQ(taken.status, TMaterialImportResult::Done);
    EXPECT_EQ(materials(), 1);
}

TEST_P(MaterialImport, ABadRowIsNamedAndNothingIsImported)
{
    // Cover mode would replace this row with Excel row 2, which comes before the bad row 4; its
    // old name at the end shows that the replacement was not kept.
    addMaterial(QStringLiteral("001"), QStringLiteral("旧钢材"), 1, 1);
    struct Case {
        QVariantList badRow;
        const char *message;
    };
    // One case for each kind of refusal: text in a number column, a fraction in a whole-number
    // column, and a name of 61 characters where 60 are allowed. The expected message quotes the
    // caption and the cell's content, or the limit that was passed.
    const Case cases[] = {
        {materialRow(QStringLiteral("003"), QStringLiteral("丙"), {{7, QStringLiteral("十七")}}),
         "Excel第4行“货物税率”的内容“十七”不是数字，导入已取消，没有导入任何材料！"},
        {materialRow(QStringLiteral("003"), QStringLiteral("丙"), {{7, 17}, {13, 1.5}}),
         "Excel第4行“级别”的内容“1.5”不是整数，导入已取消，没有导入任何材料！"},
        {materialRow(QStringLiteral("003"), QString(61, QLatin1Char('x'))),
         "Excel第4行“材料名称”的内容超过60个字符，导入已取消，没有导入任何材料！"},
    };
    for (const Case &c : cases) {
        // The captions are Excel row 1, 001 is row 2 and 002 row 3, so the bad row is row 4, as
        // the messages say. A good row follows it, so being last is not what makes it fail.
        const QString file = book({materialCaptions(), materialRow(QStringLiteral("001"), QStringLiteral("新钢材")),
                                   materialRow(QStringLiteral("002"), QStringLiteral("乙")), c.badRow,
                                   materialRow(QStringLiteral("004"), QStringLiteral("丁"))});
        const TMaterialImportResult r = ImportMaterialsFromFile(MainConnection(), file, imCover, kPeriod);
        EXPECT_EQ(r.status, TMaterialImportResult::BadRow);
        EXPECT_EQ(r.badRow, 4);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // Not even the replaced row of the cover mode is lost.
        EXPECT_EQ(materials(), 1);
        EXPECT_EQ(field(QStringLiteral("001"), QStringLiteral("f_clmc")), QStringLiteral("旧钢材"));
    }
}

TEST_P(MaterialImport, CodesThatFitNoLevelAreListedAndNothingIsImported)
{
    // The scheme is 333: codes of 3, 6 and 9 characters.
    const QString file = book({materialCaptions(), materialRow(QStringLiteral("001"), QStringLiteral("甲")),
                               materialRow(QStringLiteral("0021"), QStringLiteral("坏")),
                               materialRow(QStringLiteral("003001"), QStringLiteral("丙")),
                               materialRow(QStringLiteral("00400"), QStringLiteral("也坏"))});
    const TMaterialImportResult r = ImportMaterialsFromFile(MainConnection(), file, imSkip, kPeriod);
    EXPECT_EQ(r.status, TMaterialImportResult::Problems);
    // Unlike a bad cell, which is reported alone, the codes that fit no level are gathered into
    // one message: 0021 has 4 characters and 00400 has 5.
    EXPECT_TRUE(r.message.contains(QStringLiteral("第3行材料编码:0021不符合编码级别定义")));
    EXPECT_TRUE(r.message.contains(QStringLiteral("第5行材料编码:00400不符合编码级别定义")));
    // 003001 has 6 characters and fits level 2. Its parent 003 is neither in the workbook nor
    // stored, and that alone is not reported here.
    EXPECT_FALSE(r.message.contains(QStringLiteral("第4行")));
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("导入已取消，没有导入任何材料！")));
    EXPECT_EQ(materials(), 0);
}

// A workbook's texts enter as typed ones do: a pasted mark, control characters (which the
// workbook holds as "_xHHHH_") and line breaks inside a cell never reach a stored material;
// Chinese, full-width punctuation and characters beyond the first plane come through.
TEST_P(MaterialImport, CellTextsEnterCleaned)
{
    // Control characters from three places: below the space, DEL, and the range from 0x80 to 0x9F.
    // A filter that looks only below 0x20 would let the last two through.
    const QString control = QString(QChar(0x01)) + QChar(0x7F) + QChar(0x9F);
    const QString file = book({materialCaptions(), materialRow(QStringLiteral("001"), QStringLiteral("\uFEFF钢板")),
                               materialRow(QStringLiteral("002"), QStringLiteral("圆钢\r\n直径20")),
                               materialRow(QStringLiteral("003"), QStringLiteral("扳") + control + QStringLiteral("手，全角＇")),
                               materialRow(QStringLiteral("\uFEFF004"), QStringLiteral("笑脸\U0001F600")),
                               materialRow(QStringLiteral("005"), QStringLiteral("a_x005F_x0041_b"))});
    const TMaterialImportResult r = ImportMaterialsFromFile(MainConnection(), file, imSkip, kPeriod);
    ASSERT_EQ(r.status, TMaterialImportResult::Done) << r.message.toStdString();
    EXPECT_EQ(field(QStringLiteral("001"), QStringLiteral("f_clmc")), QStringLiteral("钢板"));
    // The carriage return and line feed together become one space, not two.
    EXPECT_EQ(field(QStringLiteral("002"), QStringLiteral("f_clmc")), QStringLiteral("圆钢 直径20"));
    EXPECT_EQ(field(QStringLiteral("003"), QStringLiteral("f_clmc")), QStringLiteral("扳手，全角＇"));
    // The code cell began with the mark as well, so finding the row under plain 004 shows that
    // codes are cleaned like names. The face takes two QChars, and a cleaner that drops surrogates
    // would lose it.
    EXPECT_EQ(field(QStringLiteral("004"), QStringLiteral("f_clmc")), QStringLiteral("笑脸\U0001F600"));
    // A "_" the workbook escaped stays a "_" with the text after it.
    EXPECT_EQ(field(QStringLiteral("005"), QStringLiteral("f_clmc")), QStringLiteral("a_x0041_b"));
    EXPECT_EQ(materials(), 5);
}

TEST_P(MaterialImport, OldBinaryWorkbooksAndOtherFilesAreRefused)
{
    QFile xls(path(QStringLiteral("old.xls")));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    xls.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
    // Closed before the import so that the 512 bytes are on disk when the file is opened by name.
    xls.close();
    const TMaterialImportResult old = ImportMaterialsFromFile(MainConnection(), xls.fileName(), imSkip, kPeriod);
    EXPECT_EQ(old.status, TMaterialImportResult::NotOpened);
    // The message has to mention .xls, so the user learns that the file's format is the trouble.
    EXPECT_TRUE(old.message.contains(QStringLiteral(".xls"))) << old.message.toStdString();

    // The name ends in .xlsx but the content is plain text, so the extension alone must not get a
    // file accepted. Within this test the variable hides the text() helper.
    QFile text(path(QStringLiteral("notes.xlsx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    EXPECT_EQ(ImportMaterialsFromFile(MainConnection(), text.fileName(), imSkip, kPeriod).status, TMaterialImportResult::NotOpened);
    EXPECT_EQ(materials(), 0);
}

// GoogleTest runs a TEST_P only for suites that are instantiated, and goes by the suite's name:
// the MaterialImport test further down belongs to this suite too, while the derived fixtures need
// their own lines.
MORVANE_DB_SUITE(MaterialImport);

// A locale the server database is made with, and whether its upper() makes "ä" and "Ä" one
// letter (the C library's UTF-8 locales and ICU do, "C" and the file database do not).
struct TLocaleRow {
    const char *name;
    const char *locale; // the clause of "create database"; null: as the test's database is made
    bool oneCode;
};
// A single row, as a file database is not created with a locale; SQLite's own upper() changes
// ASCII letters only, hence false.
const TLocaleRow kFileLocales[] = {{"file", nullptr, false}};
// The rows that set a locale name template0 because PostgreSQL refuses a locale or encoding that
// differs from any other template's.
const TLocaleRow kServerLocales[] = {
    {"template_utf8", nullptr, true},
    {"c_locale", "locale 'C' encoding 'UTF8' template template0", false},
    {"icu_root", "locale_provider icu icu_locale 'und' locale 'C.UTF-8' encoding 'UTF8' template template0", true},
};

class MaterialImportUnderLocale : public MaterialImport {
protected:
    // The two tables differ in length, so the row must be taken from the table of the kind being
    // run.
    const TLocaleRow &row() const
    {
        return kind() == mv::DbKind::Sqlite ? mvtest::currentRow(kFileLocales) : mvtest::currentRow(kServerLocales);
    }
    void BeforeOpen() override
    {
        // The base class goes first: the database dropped below has to exist by then.
        MaterialImport::BeforeOpen();
        if (kind() != mv::DbKind::Postgres || !row().locale)
            return;
        // The test's database made again under the locale, before anything opens it.
        QString error;
        // "with (force)" ends sessions still connected to the database, which would otherwise make
        // the drop fail.
        const QString drop = QStringLiteral("drop database ") + databaseName() + QStringLiteral(" with (force)");
        ASSERT_TRUE(mvtest::serverAdminExec(drop, &error)) << error.toStdString();
        if (mvtest::serverAdminExec(QStringLiteral("create database ") + databaseName() + QLatin1Char(' ') + QLatin1String(row().locale),
                                    &error))
            return;
        // Only a server without ICU excuses the failure; another error, such as a mistyped clause,
        // fails the test. The database is then made again with the defaults, so its name exists
        // when the test is skipped and cleaned up.
        ASSERT_TRUE(error.contains(QStringLiteral("ICU"))) << error.toStdString();
        ASSERT_TRUE(mvtest::serverAdminExec(QStringLiteral("create database ") + databaseName(), &error)) << error.toStdString();
        GTEST_SKIP() << "the server has no ICU: " << error.toStdString();
    }
    // A copy of the program's database would bring the template's locale.
    bool copiesProgramDatabase() const override { return !row().locale; }
};

// The cover mode replaces a stored material whose code the database finds equal to the row's,
// and only that: under "C" a stored "Ä01" stays beside an imported "ä01".
TEST_P(MaterialImportUnderLocale, CoverReplacesOnlyACodeTheDatabaseFindsEqual)
{
    addMaterial(QStringLiteral("Ä01"), QStringLiteral("旧材料"), 1, 1);
    // Code lengths are counted in characters: ä01 takes 4 bytes in UTF-8 but still fits the
    // 3-character first level.
    const QString file = book({materialCaptions(), materialRow(QStringLiteral("ä01"), QStringLiteral("新材料"))});
    const TMaterialImportResult r = ImportMaterialsFromFile(MainConnection(), file, imCover, kPeriod);
    ASSERT_EQ(r.status, TMaterialImportResult::Done) << r.message.toStdString();
    EXPECT_EQ(r.replaced, row().oneCode ? 1 : 0);
    EXPECT_EQ(materials(), row().oneCode ? 1 : 2);
    // Where the two letters are one, the old row is gone and the new one is stored under ä01, so
    // looking up Ä01 gives an empty text and the count is 1. Otherwise both rows stand and the old
    // name is unchanged.
    EXPECT_EQ(field(QStringLiteral("Ä01"), QStringLiteral("f_clmc")), row().oneCode ? QString() : QStringLiteral("旧材料"));
    EXPECT_EQ(field(QStringLiteral("ä01"), QStringLiteral("f_clmc")), QStringLiteral("新材料"));
}

MORVANE_DB_ROWS_BY_KIND(MaterialImportUnderLocale, kFileLocales, kServerLocales);

// A sheet of 401 materials that the database cannot take: the import says why in the user's
// words, keeps nothing, and never names a row after the last.
class MaterialImportFailures : public MaterialImport {
protected:
    QString bigBook()
    {
        QList<QVariantList> rows = {materialCaptions()};
        // The codes run from 900001 to 900401, six characters each, so they fit level 2 and the
        // import gets past the level check to the database. The 50 characters in column 6 make the
        // rows bulky enough to need new space.
        for (int i = 1; i <= 401; ++i)
            rows.append(materialRow(QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("材料%1").arg(i),
                                    {{6, QString(50, QLatin1Char('x'))}}));
        return book(rows);
    }
    // What is stored, read on a connection that still works.
    int storedMaterials()
    {
        if (kind() == mv::DbKind::Sqlite)
            return materials();
        // The failure may have cost the server test its main connection, so the count is read on a
        // second one.
        return openSecond(QStringLiteral("check"))->scalar(QStringLiteral("select count(*) from ") + kTable).toInt();
    }
};

TEST_P(MaterialImportFailures, SaysWhyAndImportsNothing)
{
    const mvtest::TFailureRow &r = failureRow();
    addMaterial(QStringLiteral("001"), QStringLiteral("旧钢材"), 1, 1);
    const QString file = bigBook();
    // Vacuum rebuilds the file without free pages, so the import cannot fit its rows into space
    // left by earlier work and has to make the file grow.
    if (kind() == mv::DbKind::Sqlite)
        main().run(QStringLiteral("vacuum"));
    // Comes after the stored material, the workbook and the vacuum, which all need a database that
    // still works.
    makeFailure(main(), r);
    const TMaterialImportResult result = ImportMaterialsFromFile(MainConnection(), file, imCover, kPeriod);
    EXPECT_EQ(result.status, TMaterialImportResult::Failed);
    EXPECT_TRUE(result.message.contains(mv::failureMessage(r.failure))) << result.message.toStdString();
    EXPECT_FALSE(result.message.contains(QStringLiteral("第402行"))) << result.message.toStdString();
    EXPECT_TRUE(result.message.endsWith(QStringLiteral("导入已取消，没有导入任何材料！")));
    // Undone before counting, because the file database is read on this same connection.
    undoFailure(main());
    EXPECT_EQ(storedMaterials(), 1);
}

MORVANE_DB_ROWS_BY_KIND(MaterialImportFailures, mvtest::kFileFailureRows, mvtest::kServerFailureRows);

// Every row went in and the commit fails: the message says the import could not be kept,
// not that a row after the last was at fault.
TEST_P(MaterialImport, AFailedCommitIsNamedAsSuch)
{
    QList<QVariantList> rows = {materialCaptions()};
    for (int i = 1; i <= 401; ++i)
        rows.append(materialRow(QStringLiteral("9%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("材料%1").arg(i)));
    const QString file = book(rows);
    // A check the database makes only as the transaction commits.
    QString reason;
    if (kind() == mv::DbKind::Sqlite) {
        // A deferred foreign key: the materials' store rooms must exist when the work commits.
        const QString create = text(QStringLiteral("select sql from sqlite_master where type='table' and lower(name)=lower(?)"), {kTable});
        ASSERT_FALSE(create.isEmpty());
        // Stays empty, so each inserted f_clbm lacks its parent; the deferred key lets the inserts
        // pass and stops the commit.
        main().run(QStringLiteral("create table mv_rooms (code varchar(20) primary key)"));
        main().run(QStringLiteral("alter table ") + kTable + QStringLiteral(" rename to mv_old_clda"));
        // The definition is cut at its last closing bracket, the one that ends the column list,
        // and the key is added there before closing it again.
        main().run(create.left(create.lastIndexOf(QLatin1Char(')')))
                   + QStringLiteral(", foreign key (f_clbm) references mv_rooms(code) deferrable initially deferred)"));
        main().run(QStringLiteral("drop table mv_old_clda"));
        main().run(QStringLiteral("pragma foreign_keys=on"));
    } else {
        main().run(QStringLiteral("create function mv_late() returns trigger as $$ begin raise exception 'no room' using errcode = "
                                  "'disk_full'; end $$ language plpgsql"));
        // A constraint trigger that is initially deferred runs at commit, so all the inserts
        // succeed first. The error code disk_full is what the import must turn into the failure
        // text in reason.
        main().run(QStringLiteral("create constraint trigger mv_late after insert on ") + kTable
                   + QStringLiteral(" deferrable initially deferred for each row execute function mv_late()"));
        reason = QStringLiteral("：") + mv::failureMessage(mv::DbFailure::DiskFull);
    }
    const TMaterialImportResult r = ImportMaterialsFromFile(MainConnection(), file, imSkip, kPeriod);
    if (kind() == mv::DbKind::Sqlite)
        main().run(QStringLiteral("pragma foreign_keys=off"));
    EXPECT_EQ(r.status, TMaterialImportResult::Failed);
    // No row is to blame, so badRow stays 0.
    EXPECT_EQ(r.badRow, 0);
    // On the file database reason is empty and the first sentence ends in "。"; on the server "："
    // and the disk-full text follow instead.
    EXPECT_EQ(r.message, QStringLiteral("保存导入的数据时出错") + (reason.isEmpty() ? QStringLiteral("。") : reason)
                             + QStringLiteral("\n导入已取消，没有导入任何材料！"));
    EXPECT_EQ(materials(), 0);
}

} // namespace
