/*
 * Checks the passing of numbered messages to a receiver known by its handle. A posted message
 * reaches the receiver's callback only while the receiver's thread runs its event loop, which
 * waitFor does for the test, whereas a sent one is handled before the call returns. A handle is
 * refused once its receiver is gone.
 */
#include "WinMsg.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Runs the event loop until the condition holds or a few seconds pass.
template <class F>
bool waitFor(F cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The loop ends for either reason, so the condition is asked again to tell success from time
    // running out.
    return cond();
}

} // namespace

TEST(WinMsg, PostFromWorkerArrivesOnTheReceiversThreadInOrder)
{
    QList<mv::WinMessage> got;
    QList<QThread *> threads;
    mv::MsgHandle h = mv::registerReceiver([&](const mv::WinMessage &m) {
        got.append(m);
        threads.append(QThread::currentThread());
    });
    ASSERT_NE(h, 0);
    QThread *worker = QThread::create([h] {
        for (int i = 0; i < 3; ++i)
            mv::postMessage(h, 1335, i, 100 + i, QStringLiteral("正在接收文件"));
    });
    worker->start();
    worker->wait();
    delete worker;
    // The worker has finished, so every post is made before this loop runs. The callback runs on
    // this thread too, so the lists need no lock.
    ASSERT_TRUE(waitFor([&] { return got.size() == 3; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].msg, 1335u);
        EXPECT_EQ(got[i].wParam, i);
        EXPECT_EQ(got[i].lParam, 100 + i);
        EXPECT_EQ(got[i].text, QStringLiteral("正在接收文件"));
        EXPECT_EQ(threads[i], QCoreApplication::instance()->thread());
    }
    mv::unregisterReceiver(h);
}

TEST(WinMsg, UnknownOrGoneReceiverIsRefused)
{
    EXPECT_FALSE(mv::postMessage(0, 1029, 0, 0));
    mv::MsgHandle h;
    {
        mv::MessageReceiver r;
        h = r.handle();
        EXPECT_TRUE(mv::postMessage(h, 1029, 50, 0));
    }
    EXPECT_FALSE(mv::postMessage(h, 1029, 50, 0));
    EXPECT_FALSE(mv::sendMessage(h, 1029, 50, 0));
}

TEST(WinMsg, SendOnTheSameThreadDeliversAtOnce)
{
    mv::MessageReceiver r;
    int percent = -1;
    QObject::connect(&r, &mv::MessageReceiver::received, [&](const mv::WinMessage &m) {
        if (m.msg == 1029)
            percent = int(m.wParam);
    });
    // No event loop runs before the next check, so percent can only have been set inside this
    // call.
    EXPECT_TRUE(mv::sendMessage(r.handle(), 1029, 42, 0));
    EXPECT_EQ(percent, 42);
}
