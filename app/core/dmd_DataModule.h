// The main data module: the program's connections and its shared scratch data set. Only the
// windows, the controls and the program's start include it; a service takes the connection it
// is handed and includes cls_DataSet.h for its data sets.
#pragma once

#include "Database.h"
#include "cls_DataSet.h"

// The main data module: one instance, DM, lives from start-up to the end of the program.
class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // The main connection: every statement of the program runs on it.
    mv::Connection g_conn;
    // The shared scratch data set on g_conn for short reads.
    TDataSet g_ads;
    // The connection to the accounting product's database, used by the accounting link.
    mv::Connection conn_Account;
};

extern TDM *DM;

// The program's connection, where the windows and the start-up choose it: the main data
// module's, unless a TConnectionScope of this thread names another (a second desktop's
// connection in a test, a worker thread's own connection). Services never call it: they take
// the connection they are handed. Throws mv::DbError when there is neither.
mv::Connection &MainConnection();

class TConnectionScope {
public:
    explicit TConnectionScope(mv::Connection &conn);
    ~TConnectionScope();
    TConnectionScope(const TConnectionScope &) = delete;
    TConnectionScope &operator=(const TConnectionScope &) = delete;

private:
    mv::Connection *m_previous;
};
