// Every writer of the desktop's settings, on a full disk and on a settings file made read-only
// in a folder that is not: each says that it did not write and why, in the file's own words
// (the disk is full; the file, not its folder, may not be written), the settings file stays as
// it was, and a number whose counter was not kept is proposed all the same.
#include "ServiceHarness.h"
#include "SmallDisk.h"

#include "Database.h"
#include "Registry.h"
#include "cls_Com.h"
#include "fun_AccountConnection.h"
#include "fun_BackupArchive.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_ChartData.h"
#include "fun_InventorySheet.h"
#include "fun_OpeningBills.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseStore.h"
#include "fun_Reconnect.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

// The proposals of an opening bill on the server database read only this desktop's value.
QString proposeOpening(const QString &value, QString &notKept)
{
    mv::Connection unused(QStringLiteral("mv_settings_writers_unused"));
    return ProposeOpeningNumber(unused, value, QStringLiteral("tb202301_clkccsh"), mv::DbKind::Postgres, QString(), notKept);
}

QString nextNumber(int kind)
{
    QString notKept;
    const QString number = ReadNextBillNumber(kind, notKept);
    EXPECT_EQ(notKept, QString()) << "a number kept for this run is read without writing";
    return number;
}

struct TWriterRow {
    const char *name;
    // Runs the writer against the file that refuses; gives what it says of it.
    std::function<QString()> write;
    // The words before the file's fault ("" where the caller puts its own).
    const char *said;
    // What still holds afterwards, with the file still refusing.
    std::function<void()> after = [] {};
    // The settings of the last good run.
    std::function<void()> before = [] {};
};

const TWriterRow kWriters[] = {
    {"write_next_bill_number", [] { return WriteNextBillNumber(bnMove, QStringLiteral("00000042")); }, "下一张单据号没有保存：",
     [] { EXPECT_EQ(nextNumber(bnMove), QStringLiteral("00000042")); },
     [] { ASSERT_EQ(WriteNextBillNumber(bnMove, QStringLiteral("00000041")), QString()); }},
    {"read_next_bill_number_never_written",
     [] {
         QString notKept;
         EXPECT_EQ(ReadNextBillNumber(bnOutStore, notKept), QStringLiteral("00000001"));
         return notKept;
     },
     "下一张单据号没有保存：", [] { EXPECT_EQ(nextNumber(bnOutStore), QStringLiteral("00000001")); }},
    {"remember_saved_sheet_number", [] { return RememberSavedSheetNumber(QStringLiteral("00000007")); }, "下一张单据号没有保存：",
     [] { EXPECT_EQ(ProposeSheetNumber(), QStringLiteral("00000008")); }},
    {"advance_purchase_bill_number",
     [] {
         QString notKept;
         EXPECT_EQ(AdvancePurchaseBillNumber(pkIndent, QStringLiteral("00000005"), false, notKept), QStringLiteral("00000006"));
         return notKept;
     },
     "下一张单据号没有保存：", [] { EXPECT_EQ(nextNumber(bnIndent), QStringLiteral("00000006")); }},
    {"store_opening_number", [] { return StoreOpeningNumber(QStringLiteral("STOCKGOODSINIT"), QStringLiteral("00000041")); },
     "下一张单据号没有保存：",
     [] {
         // The proposal built on it asks the database which numbers are free; what is kept
         // for this run is the number itself.
         EXPECT_EQ(ReadNumberCounter(g_sOpeningBillKey, QStringLiteral("STOCKGOODSINIT")),
                   std::optional<QString>(QStringLiteral("00000041")));
     }},
    {"propose_opening_number_never_written",
     [] {
         QString notKept;
         EXPECT_EQ(proposeOpening(QStringLiteral("DUESINIT"), notKept), QString()) << "the user types the first number";
         return notKept;
     },
     "下一张单据号没有保存："},
    {"write_input_means", [] { return WriteInputMeans(QStringLiteral("rkd"), QStringLiteral("mc")); }, "录入方式没有保存：",
     [] { EXPECT_EQ(ReadInputMeans(QStringLiteral("rkd")), QStringLiteral("bm")); }},
    {"read_chosen_series",
     [] {
         QString notKept;
         EXPECT_EQ(stats::ReadChosenSeries(stats::TChartKind::Payable, notKept), QList<int>());
         return notKept;
     },
     ""},
    {"write_chosen_series",
     [] {
         return stats::WriteChosenSeries(stats::TChartKind::Payable, {true, false, true});
     },
     ""},
    {"propose_backup_folder",
     [] {
         QString notKept;
         EXPECT_EQ(ProposeBackupFolder(QStringLiteral("PATH"), notKept), QDir::homePath());
         return notKept;
     },
     ""},
    {"write_backup_folder", [] { return WriteBackupFolder(QStringLiteral("PRINTSCHEME"), QStringLiteral("/srv/方案")); }, "",
     [] { EXPECT_TRUE(ReadBackupFolder(QStringLiteral("PRINTSCHEME")).isNull()); }},
    {"write_comm_setting",
     [] {
         try {
             WriteCommSetting(QStringLiteral("IP"), QStringLiteral("10.0.0.1"));
         } catch (const ERegistryError &e) {
             return e.message();
         }
         return QString();
     },
     "总部IP地址没有保存："},
    {"read_comm_setting_never_written",
     [] {
         try {
             ReadCommSetting(QStringLiteral("TEL"));
         } catch (const ERegistryError &e) {
             return e.message();
         }
         return QString();
     },
     "总部电话没有保存："},
    {"keep_db_config_value",
     [] {
         KeepDBConfigValue(QStringLiteral("DBCreate"), QStringLiteral("0"));
         KeepDBConfigValue(QStringLiteral("XTQYRQ"), QStringLiteral("20230101"));
         // One reason, said once, for both.
         return TakeDBConfigNotKept();
     },
     "数据库设置没有保存：", [] { EXPECT_EQ(TakeDBConfigNotKept(), QString()) << "taken once"; }},
    {"write_db_config_values",
     [] {
         return WriteDBConfigValues({{QStringLiteral("DBName"), QStringLiteral("QuarnCL")}});
     },
     ""},
    {"save_reconnect_settings", [] { return SaveReconnectSettings(QStringLiteral("db2"), QStringLiteral("sa"), QStringLiteral("pw")); },
     ""},
    {"write_account_settings",
     [] {
         links::AccountSettings s;
         s.dbType = 0;
         s.setId = QStringLiteral("0001");
         s.path = QStringLiteral("/srv/账/DataBase/");
         return links::WriteAccountSettings(s);
     },
     ""},
};

class SettingsWriters : public mvtest::WorkspaceTest, public ::testing::WithParamInterface<TWriterRow> {
protected:
    void check(mvtest::RefusingSettings::Way way)
    {
        const TWriterRow &row = GetParam();
        row.before();
        if (HasFatalFailure())
            return;
        // Something of the last good run the file must still hold afterwards.
        mv::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("DBConfig"), true));
        ASSERT_TRUE(reg.writeString(QStringLiteral("DBServerName"), QStringLiteral("127.0.0.1")));
        QFile file(registryPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray earlier = file.readAll();
        file.close();

        const mvtest::RefusingSettings refusing(way, path(QStringLiteral("disk")));
        if (!refusing.skipReason.isEmpty())
            GTEST_SKIP() << refusing.skipReason.toStdString();
        EXPECT_EQ(row.write(), QString::fromUtf8(row.said) + refusing.failureText());
        EXPECT_EQ(refusing.now(), earlier);
        row.after();
    }
};

TEST_P(SettingsWriters, OnAFullDiskSayTheDiskIsFull)
{
    check(mvtest::RefusingSettings::FullDisk);
}

TEST_P(SettingsWriters, OnAReadOnlyFileSayTheFileIsReadOnly)
{
    check(mvtest::RefusingSettings::ReadOnlyFile);
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsWriters, ::testing::ValuesIn(kWriters), mvtest::RowName());

} // namespace
