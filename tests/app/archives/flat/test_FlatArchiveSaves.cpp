// The saves of the in-store and out-store types through their service: a new number inserted,
// a stored one updated, a changed number moved in the same unit of work, and a refused or
// failed change leaving the table as it was, with nothing half-written.
#include "FlatTestSupport.h"

#include "cls_DataSet.h"
#include "fun_FlatArchiveService.h"

using flattest::FlatDbTest;
using TypeArchiveService::InStoreTypes;
using TypeArchiveService::OutStoreTypes;
using TypeArchiveService::TTypeKind;

namespace {

class TypeSaveService : public FlatDbTest {
public:
    // The kind's types as "number:name:remark", in number order.
    QStringList types(TTypeKind kind)
    {
        const QString table = kind == InStoreTypes ? QStringLiteral("tb202301_rklxda") : QStringLiteral("tb202301_cklxda");
        const QString prefix = kind == InStoreTypes ? QStringLiteral("f_rklx") : QStringLiteral("f_cklx");
        TDataSet q(&main());
        q.open(QStringLiteral("select ") + prefix + QStringLiteral("bm,") + prefix + QStringLiteral("mc,f_bz from ") + table
               + QStringLiteral(" order by ") + prefix + QStringLiteral("bm"));
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.text(0) + QLatin1Char(':') + q.text(1) + QLatin1Char(':') + q.text(2);
        return out;
    }
    // Every delete of the kind's table fails, as a file or server that refuses it would.
    void refuseDeletes(TTypeKind types)
    {
        const QString table = types == InStoreTypes ? QStringLiteral("tb202301_rklxda") : QStringLiteral("tb202301_cklxda");
        if (kind() == mv::DbKind::Sqlite) {
            main().run(QStringLiteral("create trigger refuse before delete on ") + table
                       + QStringLiteral(" begin select raise(abort, 'refused'); end"));
            return;
        }
        main().run(
            QStringLiteral("create function refuse_delete() returns trigger language plpgsql as 'begin raise exception ''refused''; end'"));
        main().run(QStringLiteral("create trigger refuse before delete on ") + table
                   + QStringLiteral(" for each row execute function refuse_delete()"));
    }
};

struct SaveCase {
    const char *name;
    TTypeKind kind;
    const char *number;
    const char *replaces; // the number the row showed before it was changed
    bool used;            // type 1 stands on a stock line of the kind's direction
    bool deletesFail;
    int saved;           // 1 inserted, 2 updated; 0 refused or failed
    const char *refusal; // the refusal's words; "" when saved or failed without a rule
    const char *after;   // the table after, "|" between types; "" when unchanged
    bool adding;         // the window never stored the row: its number is added
};

const SaveCase kTypeSaveCases[] = {
    {"in_new_number", InStoreTypes, "5", "", false, false, 1, "", "0:购进:|1:退回:|5:新:备", true},
    {"in_stored_number_updated", InStoreTypes, "0001", "", false, false, 2, "", "0:购进:|1:新:备", false},
    {"in_number_changed_to_a_free_one", InStoreTypes, "5", "0001", false, false, 1, "", "0:购进:|5:新:备", false},
    {"in_same_number_other_zeros", InStoreTypes, "0001", "1", false, false, 2, "", "0:购进:|1:新:备", false},
    {"in_changed_to_a_stored_number", InStoreTypes, "0", "0001", false, false, 0, "入库类型编码：0000已存在，请检查！", "", false},
    {"in_changed_number_in_use", InStoreTypes, "5", "0001", true, false, 0, "入库类型编码：0001已经发生业务，不能修改！", "", false},
    {"in_old_row_cannot_go", InStoreTypes, "5", "0001", false, true, 0, "", "", false},
    {"in_no_whole_number", InStoreTypes, "5x", "", false, false, 0, "入库类型编码：“5x”不是有效的整数", "", false},
    {"out_new_number", OutStoreTypes, "3", "", false, false, 1, "", "0:领料:|1:退回:|2:借用:|3:新:备", true},
    {"out_stored_number_updated", OutStoreTypes, "2", "", false, false, 2, "", "0:领料:|1:退回:|2:新:备", false},
    {"out_number_changed_to_a_free_one", OutStoreTypes, "7", "0001", false, false, 1, "", "0:领料:|2:借用:|7:新:备", false},
    {"out_changed_to_a_stored_number", OutStoreTypes, "2", "0001", false, false, 0, "出库类型编码：0002已经存在，请检查！", "", false},
    {"out_changed_number_in_use", OutStoreTypes, "7", "0001", true, false, 0, "出库类型编码：0001已经发生业务，不能修改！", "", false},
    {"out_old_row_cannot_go", OutStoreTypes, "7", "0001", false, true, 0, "", "", false},
};

TEST_P(TypeSaveService, SavesWholeOrNotAtAll)
{
    const SaveCase &c = mvtest::currentRow(kTypeSaveCases);
    if (c.used) {
        if (c.kind == InStoreTypes)
            inStoreLine(QString(), 1);
        else
            outStoreLine(QString(), 1);
    }
    if (c.deletesFail)
        refuseDeletes(c.kind);
    const QStringList before = types(c.kind);

    const TServiceResult r = TypeArchiveService::Save(main(), QStringLiteral("202301"), c.kind, QString::fromUtf8(c.number),
                                                      QStringLiteral("新"), QStringLiteral("备"),
                                                      {c.adding, QString::fromUtf8(c.replaces)});
    EXPECT_EQ(r.saved, c.saved);
    EXPECT_EQ(r.ok(), c.saved != 0);
    if (c.saved == 0) {
        if (*c.refusal)
            EXPECT_EQ(r.status, TServiceResult::Refused);
        else
            EXPECT_EQ(r.status, TServiceResult::Failed);
        if (*c.refusal)
            EXPECT_EQ(r.message, QString::fromUtf8(c.refusal));
        else
            EXPECT_FALSE(r.message.isEmpty()) << "a failure says its kind";
    }
    const QString after = QString::fromUtf8(c.after);
    EXPECT_EQ(types(c.kind), after.isEmpty() ? before : after.split(QLatin1Char('|')));
}

MORVANE_DB_ROWS(TypeSaveService, kTypeSaveCases);

} // namespace
