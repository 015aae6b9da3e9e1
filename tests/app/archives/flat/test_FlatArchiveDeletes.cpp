// The deletes of the store-room and material-clerk archives refuse a code with business
// themselves, whatever window (or none) calls them: the row of a used code stays, an unused
// one goes.
#include "FlatTestSupport.h"

#include "fun_FlatArchiveService.h"

#include <functional>

using flattest::FlatDbTest;

namespace {

class FlatDeleteService : public FlatDbTest {
public:
    // The fixture's helpers for the table's rows.
    void total(bool batch) { FlatDbTest::total(QStringLiteral("0001"), QString(), QStringLiteral("001"), batch); }
    void inStore() { inStoreLine(QStringLiteral("0001"), 1); }
    void outStore() { outStoreLine(QStringLiteral("0001"), 1); }

protected:
    QString archiveCodes(bool clerk)
    {
        return text(clerk ? QStringLiteral("select count(*)||':'||coalesce(min(f_clybm),'') from tb202301_clyda where f_clybm='0001'")
                          : QStringLiteral("select count(*)||':'||coalesce(min(f_ckbm),'') from tb202301_ckda where f_ckbm='0001'"));
    }
};

struct DeleteCase {
    const char *name;
    bool clerk;                                        // the material-clerk archive, else store rooms
    std::function<void(FlatDeleteService &)> business; // what names the code 0001 (none: unused)
    const char *refusal;                               // the message; empty when the delete goes
};

const DeleteCase kCases[] = {
    {"store room in the totals by material", false, [](FlatDeleteService &t) { t.total(false); },
     "仓库编码：0001已经发生业务，不能删除！"},
    {"store room in the totals by batch", false, [](FlatDeleteService &t) { t.total(true); },
     "仓库编码：0001已经发生业务，不能删除！"},
    {"store room without business", false, nullptr, ""},
    {"clerk on an in-store line", true, [](FlatDeleteService &t) { t.inStore(); },
     "货物员编码：0001已经发生业务，不能删除！"},
    {"clerk on an out-store line", true, [](FlatDeleteService &t) { t.outStore(); },
     "货物员编码：0001已经发生业务，不能删除！"},
    {"clerk without business", true, nullptr, ""},
};

TEST_P(FlatDeleteService, AUsedCodeStaysAndAnUnusedOneGoes)
{
    const DeleteCase &c = mvtest::currentRow(kCases);
    const QString code = QStringLiteral("0001");
    if (c.clerk)
        main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('0001','张三','')"));
    else
        storeRoom(code, QStringLiteral("原料库"));
    if (c.business)
        c.business(*this);
    const QString refusal = QString::fromUtf8(c.refusal);

    const TServiceResult r = c.clerk ? MaterialManService::Delete(QStringLiteral("202301"), code)
                                     : StoreRoomService::Delete(QStringLiteral("202301"), code);
    EXPECT_EQ(r.ok(), refusal.isEmpty());
    EXPECT_EQ(r.message, refusal);
    EXPECT_EQ(archiveCodes(c.clerk), refusal.isEmpty() ? QStringLiteral("0:") : QStringLiteral("1:0001"));
    // A change of the code is refused by the same rule, in its own words.
    const QString change = c.clerk ? MaterialManService::InUseRefusal(QStringLiteral("202301"), code, 1)
                                   : StoreRoomService::InUseRefusal(QStringLiteral("202301"), code, 1);
    EXPECT_EQ(change, refusal.isEmpty() ? QString() : QString(refusal).replace(QStringLiteral("删除"), QStringLiteral("修改")));
}

MORVANE_DB_ROWS(FlatDeleteService, kCases);

} // namespace
