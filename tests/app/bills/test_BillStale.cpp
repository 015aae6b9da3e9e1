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

    // The bill kNumber of the kind: one line of quantity of 001 in 01 (a move to 02, a loss).
    static TServiceResult saveBill(TBillKind kind, double quantity, const TBillEditState &edit, bool awaiting)
    {
        const char *date = "20230110";
        switch (kind) {
        case bkInStore: {
            TInStoreRecords b;
            *b.Add() = inLine(kNumber, date, "01", "A", "001", "", quantity, 10 * quantity);
            return SaveInStoreBill(MainConnection(), b, false, edit, awaiting);
        }
        case bkOutStore: {
            ToutStoreRecords b;
            *b.Add() = outLine(kNumber, date, "01", "A", "001", "", quantity, 10 * quantity);
            b.GetItem(0)->f_kcsl = 50;
            return SaveOutStoreBill(MainConnection(), b, edit);
        }
        case bkMove: {
            TmoveStoreRecords b;
            *b.Add() = moveLine(kNumber, date, "01", "A", "02", "B", "001", "", quantity, 10 * quantity);
            b.GetItem(0)->f_kcsl = 50;
            return SaveMoveBill(MainConnection(), b, edit);
        }
        default: {
            TsyStoreRecords b;
            *b.Add() = plLine(kNumber, date, "01", "A", "001", "", -quantity, -10 * quantity);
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
        EXPECT_EQ(message, refusal);
        expectSame(before, snapshot(true), 0, false, when);
    } else {
        EXPECT_TRUE(done) << message.toStdString();
    }
    EXPECT_FALSE(main().inTransaction());
    expectOnHandMatchesRecount(when);
}

} // namespace

MORVANE_DB_ROWS(StaleBills, kStaleCases);
