// The command channel: records of 256 bytes between a listening and a connecting side.
#include "TcpTestSupport.h"

#include <cstring>
#include <thread>

using namespace tcptest;

namespace {

class CommandChannelTest : public TellanTest {
protected:
    // Listens on a fresh port and waits until the peer has been accepted as channel 0
    // (a record can then be sent on it).
    int port = freePort();

    bool listening() { return ListenX(port) == 0; }
    bool accepted()
    {
        return waitUntil([] { return SendX(0, "") == 0; }, 5s);
    }
    // Polls a channel until a text arrives.
    std::string receive(int channel, std::chrono::milliseconds timeout = 5s)
    {
        std::string text;
        waitUntil(
            [&] {
                text = RecvX(channel);
                return !text.empty();
            },
            timeout);
        return text;
    }
};

std::string record(const std::string &text)
{
    std::string r = text;
    r.resize(256, '\0');
    return r;
}

} // namespace

TEST_F(CommandChannelTest, RecordsCrossWholeInBothDirections)
{
    ASSERT_TRUE(listening());
    ASSERT_EQ(ConnectX(port, "127.0.0.1"), 0);
    ASSERT_TRUE(accepted());
    RecvX(0); // the empty record that proved the channel

    const std::string longest(255, 'x');
    const QByteArray chinese = gbk(QStringLiteral("总部数据@"));
    for (const std::string &text : {std::string("ZD_RECVTEST@"), longest, chinese.toStdString()}) {
        ASSERT_EQ(SendX(1, text.c_str()), 0);
        EXPECT_EQ(receive(0), text);
        ASSERT_EQ(SendX(0, text.c_str()), 0);
        EXPECT_EQ(receive(1), text);
    }
    // Nothing more is waiting: each record was read once.
    EXPECT_STREQ(RecvX(0), "");
    EXPECT_STREQ(RecvX(1), "");
}

TEST_F(CommandChannelTest, RecordIsTextPaddedWithZeroBytesTo256)
{
    ASSERT_TRUE(listening());
    RawPeer peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(waitUntil([] { return SendX(0, "FD_SEND@") == 0; }, 5s));
    EXPECT_EQ(peer.readExactly(256).toStdString(), record("FD_SEND@"));

    const std::string longest(255, 'q');
    ASSERT_EQ(SendX(0, longest.c_str()), 0);
    QByteArray wire = peer.readExactly(256);
    ASSERT_EQ(wire.size(), 256);
    EXPECT_EQ(wire.left(255).toStdString(), longest);
    EXPECT_EQ(wire.at(255), '\0');
    EXPECT_TRUE(peer.readSome(100ms).isEmpty()) << "a record is 256 bytes, no more";
}

// A record that arrives in parts is put together; records that arrive together are read
// one per call; nothing is dropped.
TEST_F(CommandChannelTest, SplitAndBunchedRecordsArriveWholeAndInOrder)
{
    ASSERT_TRUE(listening());
    RawPeer peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(accepted());

    ASSERT_TRUE(peer.send(record("ZD_RECV@") + record("ZD_DOWN@")));
    EXPECT_EQ(receive(0), "ZD_RECV@");
    EXPECT_EQ(receive(0), "ZD_DOWN@");

    std::string split = record("FD_RECVOK@");
    ASSERT_TRUE(peer.send(split.substr(0, 5)));
    pump(50ms);
    EXPECT_STREQ(RecvX(0), "") << "half a record is not a record";
    ASSERT_TRUE(peer.send(split.substr(5, 200)));
    pump(50ms);
    EXPECT_STREQ(RecvX(0), "");
    ASSERT_TRUE(peer.send(split.substr(205)));
    EXPECT_EQ(receive(0), "FD_RECVOK@");

    // A record without any zero byte gives all of its 256 bytes.
    std::string full(256, 'z');
    ASSERT_TRUE(peer.send(full));
    EXPECT_EQ(receive(0), full);
}

TEST_F(CommandChannelTest, ChannelsThatAreNotOpenRefuse)
{
    EXPECT_EQ(SendX(1, "x@"), -1) << "before any ConnectX";
    EXPECT_EQ(SendX(0, "x@"), -1) << "before any peer was accepted";
    ASSERT_TRUE(listening());
    EXPECT_EQ(SendX(0, "x@"), -1) << "listening, no peer yet";
    EXPECT_EQ(SendX(2, "x@"), -1);
    EXPECT_EQ(SendX(-1, "x@"), -1);
    EXPECT_STREQ(RecvX(2), "");
    EXPECT_STREQ(RecvX(0), "");
    EXPECT_STREQ(RecvX(1), "");
}

TEST_F(CommandChannelTest, TextTooLongForARecordIsRefusedWhole)
{
    ASSERT_TRUE(listening());
    RawPeer peer = RawPeer::connectTo(port);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(peer.readExactly(256).size(), 256); // the probe record

    EXPECT_EQ(SendX(0, std::string(256, 'a').c_str()), -1);
    EXPECT_EQ(SendX(0, nullptr), -1);
    EXPECT_TRUE(peer.readSome(100ms).isEmpty()) << "nothing of a refused text goes out";
}

TEST_F(CommandChannelTest, SendToAPeerThatHasGoneFailsAndRecvGivesEmptyText)
{
    ASSERT_TRUE(listening());
    ASSERT_EQ(ConnectX(port, "127.0.0.1"), 0);
    ASSERT_TRUE(accepted());
    RecvX(0);
    ASSERT_EQ(CloseCX(), 0);
    EXPECT_EQ(SendX(1, "ZD_SEND@"), -1) << "the client socket is closed";

    // The accepted side learns of it when the network refuses its records; the first one
    // may still be taken by the local stack.
    bool failed = waitUntil([] { return SendX(0, "FD_LOAD@") == -1; }, 5s);
    EXPECT_TRUE(failed) << "a record the network refused was reported as sent";
    EXPECT_STREQ(RecvX(0), "");
}

TEST_F(CommandChannelTest, SecondListenXDropsPeerAndListenerAndAcceptsAnew)
{
    ASSERT_TRUE(listening());
    RawPeer first = RawPeer::connectTo(port);
    ASSERT_TRUE(accepted());
    RecvX(0);
    EXPECT_EQ(first.readExactly(256).size(), 256);

    ASSERT_EQ(ListenX(port), 0) << "the old listener no longer holds the port";
    EXPECT_TRUE(first.closedByPeer(2s)) << "the old peer was closed";
    RawPeer second = RawPeer::connectTo(port);
    ASSERT_TRUE(second.valid());
    ASSERT_TRUE(waitUntil([] { return SendX(0, "again@") == 0; }, 5s));
    EXPECT_EQ(second.readExactly(256).toStdString(), record("again@"));
}

TEST_F(CommandChannelTest, OnlyTheFirstPeerIsEverAccepted)
{
    ASSERT_TRUE(listening());
    RawPeer first = RawPeer::connectTo(port);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(first.readExactly(256).size(), 256);
    RawPeer second = RawPeer::connectTo(port); // held in the queue of the listener
    ASSERT_TRUE(second.valid());
    pump(100ms);
    ASSERT_EQ(SendX(0, "to-first@"), 0);
    EXPECT_EQ(first.readExactly(256).toStdString(), record("to-first@"));
    EXPECT_TRUE(second.readSome(100ms).isEmpty());
}

TEST_F(CommandChannelTest, ClosingFreesChannelsAndPort)
{
    ASSERT_TRUE(listening());
    ASSERT_EQ(ConnectX(port, "127.0.0.1"), 0);
    ASSERT_TRUE(accepted());
    EXPECT_EQ(CloseSX(), 0);
    EXPECT_EQ(CloseSX(), 0);
    EXPECT_EQ(SendX(0, "x@"), -1);
    EXPECT_EQ(CloseCX(), 0);
    EXPECT_EQ(CloseCX(), 0);
    EXPECT_EQ(SendX(1, "x@"), -1);
    EXPECT_EQ(ConnectX(port, "127.0.0.1"), -2) << "nobody listens any more";
    EXPECT_EQ(ListenX(port), 0);
}

TEST_F(CommandChannelTest, ConnectAndListenFailuresGiveTheirCodes)
{
    EXPECT_EQ(ConnectX(port, "127.0.0.1"), -2) << "no listener";
    EXPECT_EQ(ConnectX(port, ""), -2) << "no host";
    EXPECT_EQ(ConnectX(port, nullptr), -2);
    // The low 16 bits name the port.
    ASSERT_TRUE(listening());
    EXPECT_EQ(ConnectX(port + 0x10000, "localhost"), 0);

    int busyPort = freePort();
    RawListener holder(busyPort);
    ASSERT_TRUE(holder.valid());
    EXPECT_EQ(ListenX(busyPort), -2) << "the port is taken by another listener";
    EXPECT_EQ(SendX(0, "x@"), -1) << "a failed ListenX leaves the side idle";
}

TEST_F(CommandChannelTest, CleanupReleasesOncePerStart)
{
    for (int i = 0; i < 100000 && Cleanup(); ++i) {
    }
    EXPECT_FALSE(Cleanup()) << "nothing left to release";
    ASSERT_TRUE(listening());
    EXPECT_TRUE(Cleanup());
    EXPECT_FALSE(Cleanup());
}
