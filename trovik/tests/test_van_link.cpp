// The link to the VAN host: each handshake fault of the simulated host and
// the code it gives, resends and their count, failover to the secondary
// host, and replies whose length or CRC cannot be trusted.
#include "trovik/tests/van_fixture.h"
#include "trovik/van/van_message.h"

#include <QTest>

#include <netinet/in.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

using namespace trovik;

namespace {
// A port on loopback where nothing listens: connecting is refused.
int refusedPort() {
    // Port 0 in the zeroed address makes the kernel pick a free port. getsockname reads the number
    // back, and closing the socket leaves that port without a listener.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    ::close(fd);
    return ntohs(sa.sin_port);
}
}  // namespace

// Lets a QVariant carry a Script, which addColumn and QFETCH need. It must stand at global scope,
// ahead of the first use.
Q_DECLARE_METATYPE(vansim::Script)

class TestVanLink : public QObject {
    Q_OBJECT
    VanFixture fx_;
    VanFrame request_;
    uint8_t reply_[kVanFrameSize];

    // Clearing the buffer keeps bytes of an earlier reply from passing a later check. The result
    // is the reply length, or the link's negative code.
    int exchange() {
        std::memset(reply_, 0, sizeof reply_);
        return Com_Helmcor(request_, reply_);
    }
    // How many times the host received the request frame.
    int sends() const {
        // Control answers are short, so a terminal event counts as the request only when it is
        // longer than 5 bytes. Each resend adds one.
        int n = 0;
        for (const vansim::Event& e : fx_.host->events())
            n += !e.fromHost && e.bytes.size() > 5;
        return n;
    }

private slots:
    // Qt Test runs this before each test function and each data row, so settings changed by one
    // row are read afresh for the next.
    void init() {
        QVERIFY(fx_.start());
        QCOMPARE(Read_Inifile("020090"), 1);
        char header[kHeaderTextSize + 1];
        const std::string r = "020090100000010000123456";
        Make_Van_Header(r, header);
        auto rec = std::make_unique<VanRequestRecord>();
        QCOMPARE(Decode_020090_Msg(r, header, *rec), 1);
        QVERIFY(Decode_Request_Msg(request_, *rec) > 0);
    }
    void cleanup() { fx_.stop(); }

    void handshake_data() {
        QTest::addColumn<vansim::Script>("script");
        QTest::addColumn<int>("rc");
        QTest::addColumn<int>("sent");
        // One Script serves all rows. Assigning {} first clears the fault of the row before, so no
        // row carries two faults by accident.
        vansim::Script s;
        QTest::newRow("clean") << s << 1 << 1;
        s = {}, s.noEnq = true;
        QTest::newRow("no ENQ") << s << -15 << 0;
        s = {}, s.nakAnswers = 2;
        QTest::newRow("two NAK, resent") << s << 1 << 3;
        // Three sends are the limit: after two NAKs the third try can still succeed, while a third
        // NAK ends the exchange with -16.
        s = {}, s.nakAnswers = 3;
        QTest::newRow("three NAK") << s << -16 << 3;
        s = {}, s.garbageAnswers = 3;
        QTest::newRow("three garbage answers") << s << -16 << 3;
        s = {}, s.enqAnswers = 3;
        QTest::newRow("ENQ answers, no resend") << s << 1 << 1;
        // ENQ answers have a limit of their own. One more than kMaxEnqAnswers gives -16, with the
        // request still sent only once.
        s = {}, s.enqAnswers = kMaxEnqAnswers + 1;
        QTest::newRow("ENQ answers capped") << s << -16 << 1;
        s = {}, s.badCrcReplies = 2;
        QTest::newRow("two bad CRC, NAK each") << s << 1 << 1;
        // A damaged reply is asked for again by NAK rather than by repeating the request, so the
        // count stays 1 even when the third bad CRC ends in -16.
        s = {}, s.badCrcReplies = 3;
        QTest::newRow("three bad CRC") << s << -16 << 1;
        s = {}, s.withholdEot = true;
        QTest::newRow("EOT withheld") << s << -9 << 1;
        s = {}, s.eotDelayMs = 450;  // after the first EOT read timed out
        QTest::newRow("late EOT within three reads") << s << 1 << 1;
        s = {}, s.silentAfterRequest = true;
        QTest::newRow("silent after the request") << s << -23 << 1;
        s = {}, s.replyDelayMs = 300;
        QTest::newRow("slow reply") << s << 1 << 1;
    }
    void handshake() {
        QFETCH(vansim::Script, script);
        QFETCH(int, rc);
        QFETCH(int, sent);
        fx_.host->push(script);
        int got = exchange();
        // An rc of 1 in the table stands for any success; the real result is a length, which must
        // exceed the 36 header bytes.
        if (rc == 1) {
            QVERIFY(got > 36);
            // The 11 bytes are STX, four length digits and the kind. A result of 180 must show as
            // 0180 followed by 021090.
            QCOMPARE(std::string(reinterpret_cast<char*>(reply_), 11), std::string("\x02") + std::to_string(got).insert(0, 4 - std::to_string(got).size(), '0') + "021090");
        } else {
            QCOMPARE(got, rc);
        }
        // Compared before the next exchange, which sends a request frame of its own.
        QCOMPARE(sends(), sent);
        // The link is free again for the next exchange.
        fx_.host->push(vansim::Script{});
        QVERIFY(exchange() > 0);
    }

    void shortReplyBufferRefusedBeforeConnecting() {
        // A reply buffer under kVanFrameSize bytes: -1, and the host never
        // sees the request (nothing it approves can be lost).
        std::memset(reply_, 0x5A, sizeof reply_);
        // One byte under the limit is the closest size that must be refused. The 0x5A pattern then
        // shows that the buffer was left alone.
        QCOMPARE(Com_Helmcor(request_, std::span(reply_, kVanFrameSize - 1)), -1);
        QCOMPARE(Com_Helmcor2(request_, std::span(reply_, 100)), -1);
        QCOMPARE(sends(), 0);
        QCOMPARE(reply_[0], uint8_t(0x5A));
        QVERIFY(fx_.log().find("(Error) Reply buffer size error ! (Com_Helmcor)") != std::string::npos);
    }

    void exchangeWithoutHandshake() {
        // The prepaid exchange: the request once, the reply read, no ACK,
        // NAK or EOT from the terminal.
        vansim::Script s;
        // With EOT withheld, success here proves that this exchange does not wait for one;
        // Com_Helmcor gives -9 for the same script.
        s.withholdEot = true;
        fx_.host->push(s);
        int got = Com_Helmcor2(request_, reply_);
        QVERIFY(got > 36);
        QCOMPARE(reply_[0], uint8_t(0x02));
        for (const vansim::Event& e : fx_.host->events())
            QVERIFY(e.fromHost || e.bytes.size() > 5);
    }

    void overlappingExchangeRefused() {
        // The one link of the process: a second exchange while one runs gets -28.
        vansim::Script slow;
        // The delay of one second keeps the first exchange open while the second is tried.
        slow.replyDelayMs = 1000;
        fx_.host->push(slow);
        int first = 0;
        std::thread t([&] {
            // The thread has its own buffer because exchange() clears and fills reply_.
            uint8_t other[kVanFrameSize];
            first = Com_Helmcor(request_, other);
        });
        // Wait until the host has the request, then try a second exchange.
        for (int i = 0; i < 500 && fx_.host->requests().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCOMPARE(exchange(), -28);
        // Joining comes before reading first, which the thread writes.
        t.join();
        QVERIFY(first > 0);
    }

    void withheldEotKeepsTheReply() {
        vansim::Script s;
        s.withholdEot = true;
        fx_.host->push(s);
        int length = 0;
        // The length comes back through the third argument because the return value holds the
        // error code.
        QCOMPARE(Com_Helmcor(request_, reply_, &length), -9);
        QVERIFY(length > 36);
        QCOMPARE(reply_[0], uint8_t(0x02));
        // ETX is followed by four CRC characters: in a reply of 100 bytes it stands at 95 and the
        // CRC at 96 to 99.
        QCOMPARE(reply_[length - 5], uint8_t(0x03));
        QVERIFY(fx_.log().find("(Error) Recv_Socket error EOT ! (Com_Helmcor)") != std::string::npos);
    }

    void failover_data() {
        QTest::addColumn<bool>("primaryUp");
        QTest::addColumn<bool>("secondaryUp");
        QTest::addColumn<int>("rc");
        QTest::newRow("primary refuses, secondary answers") << false << true << 1;
        QTest::newRow("both refuse") << false << false << -27;
    }
    void failover() {
        QFETCH(bool, primaryUp);
        QFETCH(bool, secondaryUp);
        QFETCH(int, rc);
        Settings& s = Library_Settings();
        if (!primaryUp)
            s.portPrimary = refusedPort();
        if (!secondaryUp)
            s.portSecondary = refusedPort();
        int got = exchange();
        QCOMPARE(got > 0 ? 1 : got, rc);
        // A refused connection never reaches the simulated host, so it counts only the one made
        // through the secondary port.
        QCOMPARE(fx_.host->connections(), secondaryUp ? 1 : 0);
    }

    void hostileReplies_data() {
        QTest::addColumn<std::string>("reply");
        QTest::addColumn<int>("rc");
        std::string good = vansim::Host::buildReply("021010", "10000001", "0000", {"10000001"});
        std::string over = good;
        // Positions 1 to 4, after STX, hold the length digits.
        over.replace(1, 4, "9999");
        QTest::newRow("length over 2048") << over << -16;
        std::string lower = good;
        for (size_t i = lower.size() - 4; i < lower.size(); ++i)
            lower[i] = char(std::tolower(lower[i]));
        // A CRC made of digits alone has no lower case. Its last digit is changed instead, so the
        // row still sends a wrong CRC.
        if (lower == good)
            lower[lower.size() - 1] = lower.back() == '0' ? '1' : '0';
        QTest::newRow("CRC in lower case") << lower << -16;
        // A missing STX has a code of its own, -17; frames that begin properly but are broken
        // further on give -16.
        QTest::newRow("no STX") << std::string(40, 'x') << -17;
        std::string noDigits = good;
        noDigits.replace(1, 4, "00x0");
        QTest::newRow("length not digits") << noDigits << -16;
        // The length is exactly the 2048 allowed and agrees with the bytes sent, so what is left
        // to refuse is the missing ETX.
        std::string longFrame(2048, 'F');
        longFrame[0] = 0x02;
        longFrame.replace(1, 4, "2048");
        QTest::newRow("2048 bytes, no ETX") << longFrame << -16;
    }
    void hostileReplies() {
        QFETCH(std::string, reply);
        QFETCH(int, rc);
        vansim::Script s;
        s.rawReply = reply;
        fx_.host->push(s);
        QCOMPARE(exchange(), rc);
    }
};

QTEST_GUILESS_MAIN(TestVanLink)
#include "trovik/tests/test_van_link.moc"
