// A commit whose answer never came back.
#pragma once

#include "Database.h"

namespace mv {

// The connection to the server broke after the outermost transaction's COMMIT was sent and
// before the server's answer came: the server may have committed the work or not. failure()
// is ConnectionLost; the connection opens its session again before its next statement, so
// the caller can read whether the work is stored. A session found gone before COMMIT was sent
// fails with a plain DbError instead: nothing of the transaction was kept.
class CommitOutcomeUnknown : public DbError {
public:
    using DbError::DbError;
    ~CommitOutcomeUnknown() override;
};

} // namespace mv
