// The VAN side against the simulated host: the bytes on the wire of a credit
// approval, a cash receipt, a terminal start with its key exchange and a
// reversal after a withheld EOT; the card field as the host deciphers it;
// the pending reversal in the settings file; the host key check.
#include "trovik/include/trovik.h"
#include "trovik/settings/keys.h"
#include "trovik/support/fields.h"
#include "tools/signpad-sim/signpad_sim.h"
#include "trovik/tests/van_fixture.h"
#include "trovik/van/van_flows.h"
#include "trovik/van/van_message.h"

#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using namespace trovik;

namespace {
// Made up of the code 020090, the terminal ID 10000001 and the ten digits 0000123456, which travel
// as a field of their own.
const std::string kStartRequest = "020090100000010000123456";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

// Sends whole requests through the exported calls and compares the frames and records on both
// sides. Each pushed script shapes one exchange of the simulated host, in the order pushed;
// exchanges without a script are approved. Init opens the terminal without leaving a request in
// the host's list, so the counts in a test cover its own traffic only.
class TestVanFlows : public QObject {
    Q_OBJECT
    VanFixture fx_;

    // Nothing of the card or the working keys in clear in the log.
    void checkLogClean() {
        // Read once and searched for the card number, the expiry text, the telephone number and
        // the card data key, the last both raw and as hex.
        const std::string log = fx_.log();
        // An empty log would pass every search below without proving anything.
        QVERIFY(!log.empty());
        for (const std::string& secret : {std::string("4518441234567890"), std::string("2512101"),
                                          std::string("01012345678"), fx_.host->cardDataKey,
                                          Bin_To_Hex(fx_.host->cardDataKey.data(), 16)})
            QVERIFY2(!has(log, secret), secret.c_str());
    }

private slots:
    // Every test and data row gets a new host and an opened terminal, so no script, key or pending
    // reversal carries over.
    void init() {
        QVERIFY(fx_.start());
        QVERIFY(fx_.openTerminal());
    }
    // Qt Test calls this after a failed check too, so the host is stopped either way.
    void cleanup() { fx_.stop(); }

    // In the trace H marks the host and T the terminal. The four digits after STX give the length
    // of the whole frame, from STX to the last checksum character.
    void creditApprovalTrace() {
        char out[2048];
        // An approved credit sale returns 2, where a receipt or a terminal start returns 1.
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        QCOMPARE(fx_.trace(), std::string(R"T(H <ENQ><ENQ><ENQ><ENQ><ENQ>
T <STX>0150020010QX4MPOS01000000145PA0    <FS>10000001<FS>0000<FS>C{B7}{D1}i{92}{F8}R{D8}{90}y;={8D}{A6}{91}<ENQ>{FB}<NAK>\<NUL>u5){8D}{F4}{D5}&U{97}a{CB}]<ESC>{89}<ETB>{87}{AC}{B5}x{D0}{CC}{BE}<EM>5){94}<DC3>{FB}{C6}<FS>00<FS>000000001000<FS>000000000091<FS>000000000000<FS><FS><FS><ETX>D89F
H <ACK><ACK><ACK><ACK><ACK>
H <STX>0181021010QX4MPOS01000000145PA00000<FS>10000001<FS>0000<FS>A1234567<FS>45184412<FS>87654321<FS>451844******1234<FS>TROVIK CARD<FS>M000111222<FS><FS><FS>0000000001<FS><FS><FS><FS>0000<RS>APPROVED<FS>S<FS>HEAD<RS>THANK YOU<RS>TROVIK MART<ETX>AEAA
T <ACK><ACK><ACK><ACK><ACK>
H <EOT><EOT><EOT><EOT><EOT>
)T"));
        // The record has fixed widths where the frame has separators, so each field is padded with
        // blanks. Of the host's last texts HEAD is left out; THANK YOU (9 + 23) and TROVIK MART
        // (11 + 21) fill 32 characters each, and 64 blanks follow.
        std::string expected = "0210101000000100000000A1234567    45184412       87654321    000000001000"
                               "451844******1234   TROVIK CARD         M000111222     " +
                               std::string(48, ' ') + "S" + std::string("THANK YOU").append(23, ' ') +
                               std::string("TROVIK MART").append(21, ' ') + std::string(64, ' ');
        QCOMPARE(std::string(out), expected);
        // The host deciphers the card field the library sent.
        QCOMPARE(fx_.host->cardFields(), std::vector<std::string>{"C4518441234567890=2512101"});
        checkLogClean();
    }

    void receiptTrace() {
        char out[2048];
        QCOMPARE(trv_POS(receiptRequest().c_str(), out), 1);
        QCOMPARE(fx_.trace(), std::string(R"T(H <ENQ><ENQ><ENQ><ENQ><ENQ>
T <STX>0133020040QX4MPOS01000000145PA0    <FS>10000001<FS>0000<FS>K{CE}{BE}<FF>{BE}3{EE}A{B8}{AC}x{C7}{87}{7F}P{A4}a{89}<ETB>{87}{AC}{B5}x{D0}{CC}{BE}<EM>5){94}<DC3>{FB}{C6}<FS>1<FS>000000005000<FS>000000000455<FS>000000000000<FS><FS><FS><ETX>5993
H <ACK><ACK><ACK><ACK><ACK>
H <STX>0136021040QX4MPOS01000000145PA00000<FS>10000001<FS>0000<FS>R1234567<FS>0100001234<FS>87654321<FS><FS><FS><FS><FS><FS><FS><FS><FS><FS>0000<RS>APPROVED<FS>S<FS>HEAD<RS>THANK YOU<RS>TROVIK MART<ETX>E7F4
T <ACK><ACK><ACK><ACK><ACK>
H <EOT><EOT><EOT><EOT><EOT>
)T"));
        // Only the first 122 characters are compared: 22 + 12 + 15 + 12 + 12 make 73, then come 48
        // blanks and the S.
        QCOMPARE(std::string(out, 122), std::string("0210401000000100000000R1234567    0100001234     87654321    "
                                                    "000000005000") + std::string(48, ' ') + "S");
        // The leading K marks the telephone number of a receipt, as C marks card data in a credit
        // sale.
        QCOMPARE(fx_.host->cardFields(), std::vector<std::string>{"K01012345678"});
        checkLogClean();
    }

    // A start takes three requests: 020090 opens, 020091 exchanges the keys and 020096 confirms.
    // The credit sale at the end proves that the library took over the new key.
    void startWithKeyExchange() {
        // The host issues a new card data key; the library's next request is
        // enciphered under it.
        fx_.host->cardDataKey = std::string("NEW-CARD-KEY-16B", 16);
        char out[2048];
        QCOMPARE(trv_POS(kStartRequest.c_str(), out), 1);
        QCOMPARE(std::string(out), "021090100000010000TEST" + std::string(48, ' '));
        const auto requests = fx_.host->requests();
        // Opening the terminal in init() is not among these three.
        QCOMPARE(requests.size(), size_t(3));
        QCOMPARE(VanFixture::render(requests[0]),
                 std::string("<STX>0070020090QX4MPOS01000000145PA0    <FS>10000001<FS><FS><FS>Y<FS>0000123456"
                             "<FS><FS><FS><FS><FS><ETX>B512"));
        // The key exchange: start header, field 1, mark "1" (no pad), the
        // host's key index and the 128-byte RSA block with the session key.
        const std::string& kx = requests[1];
        // 55 bytes up to the block, the 128 of the block, two FS, ETX and four checksum characters
        // make 190.
        QCOMPARE(kx.size(), size_t(190));
        // Only the part before the block can be compared as text, since the block is random at
        // each start.
        QCOMPARE(VanFixture::render(kx.substr(0, 55)),
                 std::string("<STX>0190020091QX4MPOS01000000145PA0    <FS>10000001<FS><FS><FS>1<FS><FS><FS>01<FS>"));
        // The session key is today's date followed by the terminal ID, 16 characters together.
        QCOMPARE(fx_.host->sessionKey(), Get_Today() + "10000001");
        // The last four characters are the checksum and are left out of the comparison.
        QCOMPARE(VanFixture::render(requests[2].substr(0, requests[2].size() - 4)),
                 std::string("<STX>0059020096QX4MPOS01000000145PA0    <FS>10000001<FS><FS><FS><FS><FS><FS><FS><FS>"
                             "<FS><ETX>"));
        // The settings hold the host addresses and the merchant texts.
        const std::string ini = fx_.settings();
        QVERIFY(has(ini, "MSIP=127.0.0.1"));
        QVERIFY(has(ini, "Merch_Name=TROVIK MART"));
        QVERIFY(has(ini, "Agency_tel=02-555-0000"));

        // The host deciphers with its new key, so the card field below comes out right only if the
        // library enciphered with that key as well.
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        QCOMPARE(fx_.host->cardFields(), std::vector<std::string>{"C4518441234567890=2512101"});
        checkLogClean();
    }

    void keyExchangeBlockStartingWithFs() {
        // The session key block is binary and random: about one start in
        // 150 it begins with an FS byte.  The host still reads it as the
        // 128-byte field 8 and answers with the working keys.
        VanReplyRecord start;
        // Builds by hand the parts of a start reply that the key exchange needs: the terminal ID,
        // the key index and the host's modulus.
        start.f1.set("10000001");
        start.f8.set("01");
        start.f9.set(fx_.host->modulus());
        char header[kHeaderTextSize + 1];
        Make_Van_Header(kStartRequest, header);
        auto rec = std::make_unique<VanRequestRecord>();
        char session[17] = {};
        // Each pass enciphers again and so gives a different block. At about one hit in 150, 20000
        // passes practically never run out.
        for (int tries = 0; tries < 20000 && !(rec->f8.length == 128 && rec->f8.data[0] == kFS); ++tries)
            QCOMPARE(Decode_020091_Msg("  XXX", header, *rec, start, session), 1);
        // Stops the test if the loop ended without a block that begins with FS; the rest would
        // then not test the case.
        QCOMPARE(int(rec->f8.data[0]), int(kFS));
        VanFrame frame;
        QVERIFY(Decode_Request_Msg(frame, *rec) > 0);
        std::vector<uint8_t> reply(kVanFrameSize);
        // The frame goes to the host directly, because trv_POS would build a block of its own.
        const int length = Com_Helmcor(frame, reply);
        QVERIFY(length > 0);
        auto keys = std::make_unique<VanReplyRecord>();
        Decode_Response_Msg(reply.data(), size_t(length), *keys);
        QCOMPARE(std::string(keys->typeCode()), std::string("021091"));
        QCOMPARE(std::string(keys->replyCode()), std::string("0000"));
        // The loop overwrites the session buffer, so it holds the key belonging to the last block,
        // the one that was sent.
        QCOMPARE(fx_.host->sessionKey(), std::string(session, 16));
    }

    // A refusal by the host is a completed call: it returns 1 and the record carries the host's
    // code and text. No key exchange follows, and the settings file must stay identical.
    void startRefusedChangesNothing() {
        const std::string before = fx_.settings();
        vansim::Script refuse;
        refuse.replyCode = "8001";
        fx_.host->push(refuse);
        char out[2048];
        QCOMPARE(trv_POS(kStartRequest.c_str(), out), 1);
        // The message field is 48 wide: 15 characters of text and 33 blanks.
        QCOMPARE(std::string(out), "021090100000018001TESTREFUSED BY HOST" + std::string(33, ' '));
        QCOMPARE(fx_.host->requests().size(), size_t(1));
        QCOMPARE(fx_.settings(), before);
    }

    void startHostKeyCheck_data() {
        QTest::addColumn<std::string>("config");
        QTest::addColumn<std::string>("keyIndex");
        QTest::addColumn<bool>("otherKey");
        QTest::addColumn<int>("rc");
        // The return code depends on whether the host's key matches the configured one. A mismatch
        // gives -39 unless VAN_KEY_CHECK=WARN lets the start go on.
        QTest::newRow("configured key") << std::string() << std::string("01") << false << 1;
        QTest::newRow("other key refused") << std::string() << std::string("01") << true << -39;
        QTest::newRow("other key with WARN") << std::string("VAN_KEY_CHECK=WARN\r\n") << std::string("01") << true << 1;
        // The key itself matches here; the longer index "0101" alone is enough for the refusal.
        QTest::newRow("256-byte key announced") << std::string() << std::string("0101") << false << -39;
    }
    void startHostKeyCheck() {
        QFETCH(std::string, config);
        QFETCH(std::string, keyIndex);
        QFETCH(bool, otherKey);
        QFETCH(int, rc);
        // Starts the fixture again with the row's extra configuration, so the terminal has to be
        // opened again too.
        QVERIFY(fx_.start(config));
        QVERIFY(fx_.openTerminal());
        if (otherKey) {
            std::string keys = readAll(fx_.path("TrovikKeys.ini"));
            // "van_public_key=" has 15 characters; 20 more reach into the middle of the value.
            size_t at = keys.find("van_public_key=") + 15 + 20;
            // Swapping between A and B always changes the value and keeps its length, so the entry
            // differs in one character only.
            keys[at] = keys[at] == 'A' ? 'B' : 'A';
            writeAll(fx_.path("TrovikKeys.ini"), keys);
        }
        fx_.host->keyIndex = keyIndex;
        // Taken after the terminal is opened, so a difference later on can only come from the
        // start itself.
        const std::string before = fx_.settings();
        char out[2048];
        QCOMPARE(trv_POS(kStartRequest.c_str(), out), rc);
        if (rc < 0) {
            // Unlike a refusal by the host, a failed key check leaves no record, only an empty
            // string. It also ends the call after the first request, before any session key is
            // sent.
            QCOMPARE(out[0], '\0');
            QCOMPARE(fx_.host->requests().size(), size_t(1));
            QCOMPARE(fx_.settings(), before);
        } else {
            QCOMPARE(fx_.host->requests().size(), size_t(3));
        }
    }

    void reversalAfterWithheldEot() {
        vansim::Script noEot;
        // The host approves the sale but holds back its EOT. The script covers this one exchange,
        // so the cancel that follows is answered normally.
        noEot.withholdEot = true;
        fx_.host->push(noEot);
        char out[2048];
        // The caller gets -9 even though the cancel succeeded: the sale did not stand.
        QCOMPARE(trv_POS(creditRequest().c_str(), out), -9);
        // The cancel goes out on a connection of its own, the second one.
        QCOMPARE(fx_.host->connections(), 2);
        const auto cancels = fx_.host->cancels();
        QCOMPARE(cancels.size(), size_t(1));
        // The reversal record is 6 + 8 + 12 + 12 + 12 = 50 bytes: the code, the first eight card
        // digits and three padded numbers. The frame is 109 bytes long, so substr(105) is its
        // checksum, taken from the frame itself and thus not compared.
        QCOMPARE(VanFixture::render(cancels[0]),
                 std::string("<STX>0109042099QX4MPOS01000000145PA0    <FS>10000001<FS><FS><FS><FS><FS><FS><FS><FS>"
                             "<FS>02101045184412A1234567    87654321    0000000001  <ETX>") + cancels[0].substr(105));
        // Settled by the cancel's reply: nothing left in memory or the file.
        QCOMPARE(Pending_Reversal().length, 0);
        QVERIFY(!has(fx_.settings(), "LEN="));
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        QCOMPARE(fx_.host->reversals().size(), size_t(1));  // never sent again
    }

    void reversalPendingUntilSettled() {
        // The scripts are used in order: the sale gets no EOT, and the cancel sent at once for it
        // gets no answer at all.
        vansim::Script noEot, silent;
        noEot.withholdEot = true;
        silent.silentAfterRequest = true;
        fx_.host->push(noEot);
        fx_.host->push(silent);
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), -9);
        const std::string ini = fx_.settings();
        QVERIFY(has(ini, "[IncompleteInfo]"));
        // The file gives the record's length in bytes, here the 50 of the cancel record.
        QVERIFY(has(ini, "LEN=0050"));
        // The next call of any kind carries it, and its reply settles it.
        QCOMPARE(trv_POS(receiptRequest().c_str(), out), 1);
        const auto reversals = fx_.host->reversals();
        // One reversal went with the unanswered cancel, the other with the receipt request; both
        // are the same record.
        QCOMPARE(reversals.size(), size_t(2));
        QCOMPARE(reversals[1], std::string("02101045184412A1234567    87654321    0000000001  "));
        QVERIFY(!has(fx_.settings(), "LEN="));
        // A second receipt must not carry the record again once it is settled.
        QCOMPARE(trv_POS(receiptRequest().c_str(), out), 1);
        QCOMPARE(fx_.host->reversals().size(), size_t(2));
    }

    void cancelAnsweredWithoutEotStaysPending() {
        // The host approved the cancel but its EOT never came: whether the
        // host keeps the cancel is not known, so the reversal stays pending
        // and the next request carries it again.
        vansim::Script noEot;
        noEot.withholdEot = true;
        // One script for the sale and one for its cancel; the receipt further down is answered
        // normally.
        fx_.host->push(noEot);
        fx_.host->push(noEot);
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), -9);
        // The cancel is tried once within the call. After that the record waits in memory and in
        // the file.
        QCOMPARE(fx_.host->cancels().size(), size_t(1));
        QCOMPARE(Pending_Reversal().length, 50);
        QVERIFY(has(fx_.settings(), "[IncompleteInfo]\r\nLEN=0050"));
        QVERIFY(has(fx_.log(), "Com_Helmcor Error ! (Proc_Reversal_Msg)"));
        // This text would mean that the record was dropped although the outcome is unknown.
        QVERIFY(!has(fx_.log(), "Clear Reversal"));
        QCOMPARE(trv_POS(receiptRequest().c_str(), out), 1);
        const auto reversals = fx_.host->reversals();
        QCOMPARE(reversals.size(), size_t(2));
        QCOMPARE(reversals[1], reversals[0]);
        QVERIFY(!has(fx_.settings(), "LEN="));
    }

    void perTerminalReversalAlsoInTheCommonSection() {
        // trv_POS_SIGN runs on the terminal's own sections; the reversal it
        // starts is written to the common section at once and to the
        // terminal's section when the call ends.  The reply that settles it
        // clears both.
        std::string ini = fx_.settings();
        // "[CommInfo]" is 10 characters long, which is the offset used below to copy only the
        // section's body.
        const size_t comm = ini.find("[CommInfo]");
        const size_t next = ini.find('[', comm + 1);
        // Copies the key block and hosts of the common section to the terminal's own, so the
        // per-terminal call finds the terminal opened. When no other section follows, the copy
        // runs to the end of the text.
        ini += "[10000001_CommInfo]" +
               ini.substr(comm + 10, next == std::string::npos ? std::string::npos : next - comm - 10);
        writeAll(fx_.path("TrovikCfg.ini"), ini);
        vansim::Script noEot, silent;
        noEot.withholdEot = true;
        silent.silentAfterRequest = true;
        fx_.host->push(noEot);
        fx_.host->push(silent);
        char out[2048];
        // The sale loses its EOT and the cancel stays unanswered, so the record is still pending
        // when the call returns.
        QCOMPARE(trv_POS_SIGN(creditRequest().c_str(), "", 0, out), -9);
        const std::string after = fx_.settings();
        QVERIFY(has(after, "[IncompleteInfo]\r\nLEN=0050"));
        QVERIFY(has(after, "[10000001_IncompleteInfo]\r\nLEN=0050"));
        // The log shows the first 38 characters of the record.
        QVERIFY(has(fx_.log(), "logging incomplete ! [02101045184412A1234567    87654321    ]"));
        QCOMPARE(trv_POS_SIGN(receiptRequest().c_str(), "", 0, out), 1);
        QCOMPARE(fx_.host->reversals().size(), size_t(2));  // the cancel and the receipt
        // Neither section may keep its copy; one left behind would be sent again by a later call.
        QVERIFY(!has(fx_.settings(), "LEN="));
    }

    void keyChangeHoldsThePadPort() {
        // While the key change waits for the host, another pad export is
        // refused with -98 and the pad stays the key change's.
        signpad::Config config;
        // The simulated pad must hold the library's master key. The length is given because a key
        // is 16 bytes, not a text ending at NUL.
        config.masterKey = std::string(Library_Keys().masterKey, 16);
        signpad::Simulator pad(config);
        QVERIFY(pad.start());
        std::string ini = fx_.settings();
        // The search text is 11 characters long. Port 3 is mapped to the simulator's
        // pseudo-terminal by the COM3 line written next.
        ini.replace(ini.find("SIGN_PORT=0"), 11, "SIGN_PORT=3");
        writeAll(fx_.path("TrovikCfg.ini"), ini + "[Ports]\r\nCOM3=" + pad.devicePath() + "\r\n");
        vansim::Script slow;
        // The delay keeps the key change waiting for the host long enough for the second export to
        // be tried.
        slow.replyDelayMs = 1500;
        fx_.host->push(slow);
        char out[2048];
        int rc = 0;
        // The thread writes to rc and out by reference, so both are declared before it and are
        // read only after the join.
        std::thread change([&] { rc = trvKeyChange(1, 3, "0200KC10000001TEST", out); });
        // A failing check returns from the test at once, and destroying a thread that is still
        // joinable ends the whole program; the guard joins it first.
        auto joined = qScopeGuard([&] { change.join(); });
        // The pad is asked before the host, so once a request has arrived the key change already
        // holds the port.
        QTRY_VERIFY_WITH_TIMEOUT(!fx_.host->requests().empty(), 5000);
        char digits[64];
        QCOMPARE(trv_PAD(digits, 1), -98);
        // The guard has to be dismissed before the explicit join, because joining a thread twice
        // throws.
        joined.dismiss();
        change.join();
        QCOMPARE(rc, 1);
        std::string commands;
        for (const std::string& c : pad.commands())
            commands += (commands.empty() ? "" : " ") + c;
        // The refused trv_PAD call added nothing: the pad saw the commands of the key change only.
        QCOMPARE(commands, std::string("0800 S100 P100 S200 P200"));
        pad.stop();
    }

    // A refused sale leaves nothing to cancel. The missing EOT still gives -9, but no second
    // connection is made and no record is stored.
    void refusalWithoutEotIsNotReversed() {
        vansim::Script noEot;
        noEot.withholdEot = true;
        noEot.replyCode = "5001";
        fx_.host->push(noEot);
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), -9);
        QCOMPARE(fx_.host->connections(), 1);
        QVERIFY(!has(fx_.settings(), "LEN="));
    }

    void keyChange_data() {
        QTest::addColumn<int>("comPort");
        QTest::addColumn<std::string>("system");
        QTest::addColumn<std::string>("replyCode");
        QTest::addColumn<int>("rc");
        QTest::addColumn<std::string>("padCommands");
        // Approval loads the keys step by step into the pad. After a refusal the pad has seen only
        // 0800, and the call still returns 1 because the host did answer.
        QTest::newRow("approved") << 3 << std::string("TEST") << std::string("0000") << 1
                                  << std::string("0800 S100 P100 S200 P200");
        QTest::newRow("refused") << 3 << std::string("TEST") << std::string("8001") << 1 << std::string("0800");
        // Port 0 fails before the pad receives a command; an unknown system is noticed only after
        // the pad has answered 0800.
        QTest::newRow("no port") << 0 << std::string("TEST") << std::string("0000") << -40 << std::string();
        QTest::newRow("unknown system") << 3 << std::string("DEMO") << std::string("0000") << -1
                                        << std::string("0800");
    }
    void keyChange() {
        // The pad on a pseudo-terminal as COM3; the host named by the system.
        QFETCH(int, comPort);
        QFETCH(std::string, system);
        QFETCH(std::string, replyCode);
        QFETCH(int, rc);
        QFETCH(std::string, padCommands);
        signpad::Config config;
        config.masterKey = std::string(Library_Keys().masterKey, 16);
        signpad::Simulator pad(config);
        QVERIFY(pad.start());
        writeAll(fx_.path("TrovikCfg.ini"),
                 fx_.settings() + "[Ports]\r\nCOM3=" + pad.devicePath() + "\r\n");
        vansim::Script script;
        script.replyCode = replyCode;
        fx_.host->push(script);
        // The [Ports] line is already included, so the comparison below shows only what the key
        // change itself might write.
        const std::string before = fx_.settings();
        std::string request = "0200KC10000001" + system;
        char out[2048];
        QCOMPARE(trvKeyChange(1, comPort, request.c_str(), out), rc);
        std::string commands;
        for (const std::string& c : pad.commands())
            commands += (commands.empty() ? "" : " ") + c;
        QCOMPARE(commands, padCommands);
        QCOMPARE(fx_.settings(), before);  // the key change writes no settings
        // Rows with an error code have no host traffic or record to compare.
        if (rc != 1)
            return;
        const auto requests = fx_.host->requests();
        // The second request is the key exchange; a refused start ends after the first.
        QCOMPARE(requests.size(), size_t(replyCode == "0000" ? 2 : 1));
        // Sent as a start request with the fixed options and field 4 "01".
        QCOMPARE(VanFixture::render(requests[0].substr(5, requests[0].size() - 9)),
                 std::string("020090QX4MPOS01000000145PS0    <FS>10000001<FS><FS><FS>01<FS><FS><FS><FS><FS><FS><ETX>"));
        // The code is that of the last exchange, 021091 after approval and 021090 after refusal.
        // The message again fills 48 characters: 8 + 40 or 15 + 33.
        QCOMPARE(std::string(out), (replyCode == "0000" ? "021091" : "021090") + std::string("10000001") + replyCode +
                                       (replyCode == "0000" ? "APPROVED" : "REFUSED BY HOST") +
                                       std::string(replyCode == "0000" ? 40 : 33, ' '));
        if (replyCode == "0000")
            QCOMPARE(requests[1].substr(5, 6), std::string("020091"));
        pad.stop();
    }

    void startWithPad_data() {
        QTest::addColumn<std::string>("signKeyIndex");
        QTest::addColumn<std::string>("capabilities");
        QTest::addColumn<std::string>("padCommands");
        QTest::addColumn<std::string>("pinKeyIndex");
        // With "YYY" the pad also receives the PIN commands P100 and P200, and the library's PIN
        // key index becomes 00.
        QTest::newRow("pad with PIN") << std::string("01") << std::string("YYY") << std::string("0800 S100 P100 S200 P200")
                                      << std::string("00");
        // With "YXY" both PIN commands are skipped and the index is 01; the sign key is still
        // loaded by S100 and S200.
        QTest::newRow("pad without sign key") << std::string("00") << std::string("YXY")
                                              << std::string("0800 S100 S200") << std::string("01");
    }
    void startWithPad() {
        // A pad without a sign key is what a start cures: it proceeds, and
        // the pad ends with the new keys loaded.
        QFETCH(std::string, signKeyIndex);
        QFETCH(std::string, capabilities);
        QFETCH(std::string, padCommands);
        QFETCH(std::string, pinKeyIndex);
        signpad::Config config;
        config.masterKey = std::string(Library_Keys().masterKey, 16);
        config.signKeyIndex = signKeyIndex;
        config.capabilities = capabilities;
        signpad::Simulator pad(config);
        QVERIFY(pad.start());
        std::string ini = fx_.settings();
        ini.replace(ini.find("SIGN_PORT=0"), 11, "SIGN_PORT=3");
        writeAll(fx_.path("TrovikCfg.ini"), ini + "[Ports]\r\nCOM3=" + pad.devicePath() + "\r\n");
        char out[2048];
        QCOMPARE(trv_POS(kStartRequest.c_str(), out), 1);
        std::string commands;
        for (const std::string& c : pad.commands())
            commands += (commands.empty() ? "" : " ") + c;
        QCOMPARE(commands, padCommands);
        // The key exchange carries the pad's sign-key index and block.
        const std::string kx = fx_.host->requests().at(1);
        // STX, 4 length digits, 31 header characters, FS, the 8-digit terminal ID and FS make 46
        // bytes. The two-digit index follows, and the block starts at 48.
        QCOMPARE(kx.substr(46, 2), config.padSignIndex);
        QCOMPARE(kx.substr(48, 128), config.padKeyBlock);
        QCOMPARE(std::string(Library_Settings().pinKeyIndex, 2), pinKeyIndex);
        pad.stop();
    }

    void pendingReversalOfAnotherTerminalStaysThere() {
        // A reversal kept for terminal 20000002 by the per-terminal calls is
        // not sent with, nor settled by, a common call.
        std::string ini = fx_.settings();
        // LEN=0004 matches the eight hex digits, so the record is valid and is left alone only
        // because of its section.
        ini += "[20000002_IncompleteInfo]\r\nLEN=0004\r\nDATA=41424344\r\n";
        writeAll(fx_.path("TrovikCfg.ini"), ini);
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        QVERIFY(fx_.host->reversals().empty());
        // The common call succeeded and still left the other terminal's record in the file.
        QVERIFY(has(fx_.settings(), "[20000002_IncompleteInfo]\r\nLEN=0004"));
    }
};

// No window system is needed. The moc file is included after the class because Q_OBJECT is used in
// a source file here.
QTEST_GUILESS_MAIN(TestVanFlows)
#include "trovik/tests/test_van_flows.moc"
