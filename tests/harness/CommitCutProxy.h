// A loopback TCP proxy between the program's server connection and the test server, for the
// connection that breaks while a commit is on its way. It forwards everything both ways until
// it is armed; armed, it cuts the next connection that sends COMMIT, closing both of its sides:
// before the COMMIT is forwarded (the server never gets it, and rolls the work back), or once
// the server has answered it (the server committed; the answer never reaches the program).
// Connections made after the cut are forwarded again, so the program can open a new session.
#pragma once

#include "Database.h"

#include <memory>

namespace mvtest {

class CommitCutProxy {
public:
    enum class Cut { BeforeCommitSent, AfterCommitAnswered };
    // Listens on 127.0.0.1 on a free port and forwards to the server.
    explicit CommitCutProxy(const mv::ServerParams &server);
    // The same for the test server (MORVANE_PG_DSN) with the database of that name.
    explicit CommitCutProxy(const QString &database);
    ~CommitCutProxy();
    CommitCutProxy(const CommitCutProxy &) = delete;
    CommitCutProxy &operator=(const CommitCutProxy &) = delete;

    // The server's settings with the proxy in its place.
    mv::ServerParams params() const;
    // The next COMMIT a connection sends ends that connection as cut says.
    void arm(Cut cut);
    // Whether an armed cut has been made.
    bool cutMade() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The two cuts as the rows of a table of cases.
struct TCommitCutRow {
    const char *name;
    CommitCutProxy::Cut cut;
};
inline const TCommitCutRow kCommitCuts[] = {{"before_the_server_gets_the_commit", CommitCutProxy::Cut::BeforeCommitSent},
                                            {"after_the_server_committed", CommitCutProxy::Cut::AfterCommitAnswered}};

} // namespace mvtest
