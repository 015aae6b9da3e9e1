// The take-back step of the bill save: the stored bill's lines queued on the poster, on a
// thread of their own beside the save for a long bill.
#include "fun_BillSaveSteps.h"

#include "fun_StockPosting.h"

#include <exception>
#include <future>
#include <memory>

namespace billsave {

// On a long bill the take-back and the stamp are each about as much work as the stock check
// or the keep step, and go on one thread of their own beside them and the writes that follow
// (a third busy thread would only make the save's own thread wait for a core after each
// statement). Where the window handed back a stamp, the stale check waits for the stored
// one: it is made first, and a bill found changed has nothing queued. Otherwise the take-back
// comes first, as the postings wait for it, and the stamp after it, wanted only when the save
// hands back its own. A short bill's take-back is queued where the save asks for it. Until
// queued is got nothing else may touch the poster.
TStoredWork queueTakeBack(const TBillSaveParts &parts, TStockPoster &poster, const TStoredBill &stored, const QByteArray &windowStamp)
{
    TStoredWork work;
    if (AsideLaunch(stored.rows.size()) == std::launch::deferred) {
        work.queued = std::async(std::launch::deferred, [&parts, &poster, &stored] { parts.reverse(poster, stored); });
        return work;
    }
    auto queued = std::make_shared<std::promise<void>>();
    work.queued = queued->get_future();
    work.ended = std::async(std::launch::async, [&parts, &poster, &stored, windowStamp, queued] {
        try {
            if (!windowStamp.isEmpty() && stored.stamp() != windowStamp) {
                queued->set_value(); // refused by the stale check; nothing to queue
                return;
            }
            parts.reverse(poster, stored);
        } catch (...) {
            queued->set_exception(std::current_exception());
            return;
        }
        queued->set_value();
        stored.stamp();
    });
    return work;
}

} // namespace billsave
