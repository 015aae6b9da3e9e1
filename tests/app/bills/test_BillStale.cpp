// A window changes, deletes or confirms the stored bill it loaded after another desktop (its
// own connection) deleted, confirmed or changed it: refused with the stale-bill message and
// nothing written, whatever kind the bill is. A window that saves what it saved itself, or
// deletes what it confirmed itself, is not refused.
#include "BillTestSupport.h"

#include "dmd_DataModule.h"
#include "fun_BillBrowse.h"
#include "fun_BillLoad.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_OperatorAdmin.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

const QString kNumber = QStringLiteral("B0001");
const QString kMaker = QStringLiteral("ADMIN");

// What the other desktop does between this window's load and its action.
enum TOther { otNothing, otDelete, otChange, otConfirm };
// What this window then does with the bill it loaded.
enum TAct {
    acSave,              // saves its change, handing back the stamp it loaded
    acSaveUnstamped,     // the same without a stamp (a caller that kept none)
    acDelete,            // the browse window's delete
    acConfirm,           // the browse window's confirmation
    acSaveTwice,         // saves, then saves again what it saved
    acConfirmThenDelete, // confirms, then deletes what it confirmed
};

struct TStaleCase {
    const char *name;
    TBillKind kind;
    TOther other;
    TAct act;
    const char *refusal; // "stale" (StaleRecordMessage()), "confirmed", or nullptr: it goes through
};

const TStaleCase kStaleCases[] = {
    {"in_store_save_after_delete", bkInStore, otDelete, acSave, "stale"},
    {"in_store_save_after_change", bkInStore, otChange, acSave, "stale"},
    {"in_store_save_after_confirm", bkInStore, otConfirm, acSave, "stale"},
    {"in_store_unstamped_save_after_delete", bkInStore, otDelete, acSaveUnstamped, "stale"},
    {"in_store_unstamped_save_after_confirm", bkInStore, otConfirm, acSaveUnstamped, "confirmed"},
    {"in_store_delete_after_change", bkInStore, otChange, acDelete, "stale"},
    {"in_store_delete_after_confirm", bkInStore, otConfirm, acDelete, "stale"},
    {"in_store_confirm_after_change", bkInStore, otChange, acConfirm, "stale"},
    {"in_store_saved_twice", bkInStore, otNothing, acSaveTwice, nullptr},
    {"in_store_confirmed_then_deleted", bkInStore, otNothing, acConfirmThenDelete, nullptr},
    {"out_store_save_after_delete", bkOutStore, otDelete, acSave, "stale"},
    {"out_store_save_after_change", bkOutStore, otChange, acSave, "stale"},
    {"out_store_unstamped_save_after_delete", bkOutStore, otDelete, acSaveUnstamped, "stale"},
    {"out_store_delete_after_change", bkOutStore, otChange, acDelete, "stale"},
    {"out_store_saved_twice", bkOutStore, otNothing, acSaveTwice, nullptr},
    {"move_save_after_delete", bkMove, otDelete, acSave, "stale"},
    {"move_save_after_change", bkMove, otChange, acSave, "stale"},
    {"move_delete_after_change", bkMove, otChange, acDelete, "stale"},
    {"move_saved_twice", bkMove, otNothing, acSaveTwice, nullptr},
    {"profit_loss_save_after_delete", bkProfitLoss, otDelete, acSave, "stale"},
    {"profit_loss_save_after_change", bkProfitLoss, otChange, acSave, "stale"},
    {"profit_loss_delete_after_change", bkProfitLoss, otChange, acDelete, "stale"},
    {"profit_loss_saved_twice", bkProfitLoss, otNothing, acSaveTwice, nullptr},
};

class StaleBills : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Stock for the bills that take it: 50 of 001 in 01.
        TInStoreRecords in;
        *in.Add() = inLine(QStringLiteral("R0001"), "20230102", "01", "A", "001", "", 50, 500);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    }

    // The bill number of the kind (kNumber unless given): one line of quantity of 001 in 01 (a
    // move to 02, a loss), made by maker.
    static TServiceResult saveBill(TBillKind kind, double quantity, const TBillEditState &edit, bool awaiting,
                                   const QString &maker = kMaker, const QString &number = kNumber)
    {
        const char *date = "20230110";
        switch (kind) {
        case bkInStore: {
            TInStoreRecords b;
            *b.Add() = inLine(number, date, "01", "A", "001", "", quantity, 10 * quantity);
            b.GetItem(0)->f_zdrbm = maker;
            return SaveInStoreBill(MainConnection(), b, false, edit, awaiting);
        }
        case bkOutStore: {
            ToutStoreRecords b;
            *b.Add() = outLine(number, date, "01", "A", "001", "", quantity, 10 * quantity);
            b.GetItem(0)->f_zdrbm = maker;
            return SaveOutStoreBill(MainConnection(), b, edit);
        }
        case bkMove: {
            TmoveStoreRecords b;
            *b.Add() = moveLine(number, date, "01", "A", "02", "B", "001", "", quantity, 10 * quantity);
            b.GetItem(0)->f_zdrbm = maker;
            return SaveMoveBill(MainConnection(), b, edit);
        }
        default: {
            TsyStoreRecords b;
            *b.Add() = plLine(number, date, "01", "A", "001", "", -quantity, -10 * quantity);
            b.GetItem(0)->f_zdrbm = maker;
            return SaveProfitLossBill(MainConnection(), b, edit);
        }
        }
    }

    // The bill as a window loads it: its stamp (empty when it has no live line).
    static QByteArray loadBill(TBillKind kind)
    {
        QByteArray stamp;
        switch (kind) {
        case bkInStore: {
            TInStoreRecords lines;
            LoadStoredBill(MainConnection(), kPeriod, kNumber, lines, &stamp);
            break;
        }
        case bkOutStore: {
            ToutStoreRecords lines;
            LoadStoredBill(MainConnection(), kPeriod, kNumber, lines, &stamp);
            break;
        }
        case bkMove: {
            TmoveStoreRecords lines;
            LoadStoredBill(MainConnection(), kPeriod, kNumber, lines, &stamp);
            break;
        }
        default: {
            TsyStoreRecords lines;
            LoadStoredBill(MainConnection(), kPeriod, kNumber, lines, &stamp);
            break;
        }
        }
        return stamp;
    }
};

TEST_P(StaleBills, AWindowFindsTheBillAsItLoadedItOrIsRefusedWithNothingWritten)
{
    const TStaleCase &c = mvtest::currentRow(kStaleCases);
    const QString when = QString::fromLatin1(c.name);
    // A bill that is to be confirmed awaits confirmation, and its changes keep it so.
    const bool awaiting = c.other == otConfirm || c.act == acConfirm || c.act == acConfirmThenDelete;
    ASSERT_TRUE(saveBill(c.kind, 3, {}, awaiting).ok());
    const QByteArray loaded = loadBill(c.kind);
    ASSERT_FALSE(loaded.isEmpty());

    {
        auto other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        switch (c.other) {
        case otDelete: ASSERT_TRUE(DeleteBrowsedBill(MainConnection(), c.kind, kPeriod, kNumber, kMaker).ok()); break;
        case otChange: ASSERT_TRUE(saveBill(c.kind, 4, {true, kNumber}, awaiting).ok()); break;
        case otConfirm: ASSERT_TRUE(ConfirmInStoreBill(MainConnection(), kPeriod, kNumber, kMaker).ok()); break;
        case otNothing: break;
        }
    }

    const billtest::Snapshot before = snapshot(true);
    TServiceResult result;
    switch (c.act) {
    case acSave: result = saveBill(c.kind, 5, {true, kNumber, loaded}, awaiting); break;
    case acSaveUnstamped: result = saveBill(c.kind, 5, {true, kNumber}, awaiting); break;
    case acDelete: result = DeleteBrowsedBill(MainConnection(), c.kind, kPeriod, kNumber, kMaker, loaded); break;
    case acConfirm: result = ConfirmInStoreBill(MainConnection(), kPeriod, kNumber, kMaker, loaded); break;
    case acSaveTwice: {
        const TServiceResult first = saveBill(c.kind, 5, {true, kNumber, loaded}, awaiting);
        ASSERT_TRUE(first.ok()) << first.message.toStdString();
        EXPECT_EQ(first.stamp, loadBill(c.kind)) << "the stamp a save hands back is that of the bill stored";
        result = saveBill(c.kind, 6, {true, kNumber, first.stamp}, awaiting);
        break;
    }
    case acConfirmThenDelete: {
        const TServiceResult confirmed = ConfirmInStoreBill(MainConnection(), kPeriod, kNumber, kMaker, loaded);
        ASSERT_TRUE(confirmed.ok());
        EXPECT_EQ(confirmed.stamp, loadBill(c.kind));
        result = DeleteBrowsedBill(MainConnection(), c.kind, kPeriod, kNumber, kMaker, confirmed.stamp);
        break;
    }
    }
    const bool done = result.ok();
    const QString message = result.message;

    if (c.refusal) {
        const QString refusal = QLatin1String(c.refusal) == QLatin1String("stale")
                                    ? StaleRecordMessage()
                                    : QStringLiteral("该单据已审核，审核后不能再改为未审核！");
        EXPECT_FALSE(done);
        EXPECT_EQ(result.status, TServiceResult::Refused) << message.toStdString();
        EXPECT_EQ(message, refusal);
        expectSame(before, snapshot(true), 0, false, when);
    } else {
        EXPECT_TRUE(done) << message.toStdString();
    }
    EXPECT_FALSE(main().inTransaction());
    expectOnHandMatchesRecount(when);
}

// ---------------------------------------------------------------------------------------------
// A bill changed meanwhile is told as such before any other refusal, which may only follow from
// that change: the change names its own maker (the delete's "you did not make it"), another
// bill took the stock the window counted on, the window's maker was removed once the change
// left that operator without bills.

enum TFirst { tfDeleteByItsMaker, tfSaveWithTheStockTaken, tfSaveWithTheMakerRemoved };

struct TFirstCase {
    const char *name;
    TBillKind kind;
    TFirst what;
};

const TFirstCase kFirstCases[] = {
    {"in_store_delete_after_another_makers_change", bkInStore, tfDeleteByItsMaker},
    {"out_store_delete_after_another_makers_change", bkOutStore, tfDeleteByItsMaker},
    {"move_delete_after_another_makers_change", bkMove, tfDeleteByItsMaker},
    {"profit_loss_delete_after_another_makers_change", bkProfitLoss, tfDeleteByItsMaker},
    {"out_store_save_after_a_change_and_the_stock_taken", bkOutStore, tfSaveWithTheStockTaken},
    {"in_store_save_after_a_change_and_the_maker_removed", bkInStore, tfSaveWithTheMakerRemoved},
};

class StaleFirst : public StaleBills {};

TEST_P(StaleFirst, ABillChangedMeanwhileIsToldBeforeAnyOtherRefusal)
{
    const TFirstCase &c = mvtest::currentRow(kFirstCases);
    const QString when = QString::fromLatin1(c.name);
    const QString another = QStringLiteral("0007");
    main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values(?,'另一人',?,'')"), {another, another});
    g_bNegativeStock = false;
    // The window's bill, made by the window's operator.
    const QString mine = c.what == tfSaveWithTheMakerRemoved ? another : kMaker;
    ASSERT_TRUE(saveBill(c.kind, 3, {}, false, mine).ok());
    const QByteArray loaded = loadBill(c.kind);
    ASSERT_FALSE(loaded.isEmpty());

    {
        auto other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        switch (c.what) {
        case tfDeleteByItsMaker: ASSERT_TRUE(saveBill(c.kind, 4, {true, kNumber}, false, another).ok()); break;
        case tfSaveWithTheStockTaken:
            ASSERT_TRUE(saveBill(c.kind, 4, {true, kNumber}, false).ok());
            // 50 in stock: 4 and 45 taken leave 1.
            ASSERT_TRUE(saveBill(c.kind, 45, {}, false, kMaker, QStringLiteral("B0002")).ok());
            break;
        case tfSaveWithTheMakerRemoved: {
            ASSERT_TRUE(saveBill(c.kind, 4, {true, kNumber}, false, kMaker).ok());
            const TServiceResult removed = OperatorAdmin::DeleteOperator(MainConnection(), kPeriod, another);
            ASSERT_TRUE(removed.ok()) << removed.message.toStdString();
            break;
        }
        }
    }

    const billtest::Snapshot before = snapshot(true);
    TServiceResult result;
    if (c.what == tfDeleteByItsMaker) {
        // The browse window asks before its question, then the delete asks again under the lock.
        EXPECT_EQ(BillDeleteRefusal(MainConnection(), c.kind, kPeriod, kNumber, kMaker, loaded), StaleRecordMessage());
        result = DeleteBrowsedBill(MainConnection(), c.kind, kPeriod, kNumber, kMaker, loaded);
    } else {
        result = saveBill(c.kind, 10, {true, kNumber, loaded}, false, mine);
    }
    EXPECT_EQ(result.status, TServiceResult::Refused) << result.message.toStdString();
    EXPECT_EQ(result.message, StaleRecordMessage());
    expectSame(before, snapshot(true), 0, false, when);
    EXPECT_FALSE(main().inTransaction());
    expectOnHandMatchesRecount(when);

    // Reloaded, the window meets the rule that stands on its own.
    const QByteArray reloaded = loadBill(c.kind);
    if (c.what == tfDeleteByItsMaker) {
        const TServiceResult refused = DeleteBrowsedBill(MainConnection(), c.kind, kPeriod, kNumber, kMaker, reloaded);
        EXPECT_EQ(refused.status, TServiceResult::Refused);
        EXPECT_EQ(refused.message, QStringLiteral("你无权对该单据删除"));
    } else {
        const TServiceResult refused = saveBill(c.kind, 10, {true, kNumber, reloaded}, false, mine);
        EXPECT_EQ(refused.status, TServiceResult::Refused);
        EXPECT_NE(refused.message, StaleRecordMessage());
        if (c.what == tfSaveWithTheMakerRemoved) {
            EXPECT_EQ(refused.message, OperatorGoneMessage(another));
        }
    }
}

} // namespace

MORVANE_DB_ROWS(StaleBills, kStaleCases);
MORVANE_DB_ROWS(StaleFirst, kFirstCases);
