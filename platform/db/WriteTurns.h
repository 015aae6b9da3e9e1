// The turns of the programs that write one file database.
//
// The file database lets one writer in at a time; a writer that finds the lock taken is left
// to try again after a pause that grows to a tenth of a second, while a program that has just
// ended its transaction and begins the next one finds the lock free at once. With three or
// four programs saving, a waiter could keep losing the lock until its wait ran out. Here the
// writers queue instead: each takes a ticket and goes when the writer before it has ended, so
// a waiter waits for the saves ahead of it and no more.
//
// The queue lives in locks on a small file beside the database ("<file>-queue"), which every
// program (and every connection of one program) opens for itself at its first transaction: the eight bytes at its
// start count the tickets; a writer holds the lock of its ticket's byte from taking the ticket
// until its transaction ends, and the next one waits until that lock is free. The system
// drops a program's locks when it ends, however it ends, so a program killed in its turn
// never stops the others. Where the file cannot be made (a folder that cannot be written),
// the writers go without a queue, as before.
#pragma once

#include <QString>
#include <chrono>

namespace mv {

class WriteTurns {
public:
    // The queue of the database at that path; its file is opened (and made) at the first
    // take(). Without the file, take() gives every caller its turn at once.
    explicit WriteTurns(const QString &databasePath);
    ~WriteTurns();
    WriteTurns(const WriteTurns &) = delete;
    WriteTurns &operator=(const WriteTurns &) = delete;

    // The queue file beside a database file.
    static QString queuePath(const QString &databasePath);

    // Waits until the writers ahead have ended (at most wait); true when the turn came, false
    // when the wait ran out, and then this writer has left the queue.
    bool take(std::chrono::milliseconds wait);
    // Ends the turn taken (the transaction has ended): the next writer goes.
    void release();

private:
    QString m_database; // the database file; empty once the queue was opened, or without one
    int m_fd = -1;
    long long m_slot = -1; // the byte of the turn held; -1 when none is
};

} // namespace mv
