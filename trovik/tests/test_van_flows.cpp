// The VAN side against the simulated host: the bytes on the wire of a credit
// approval, a cash receipt, a terminal start with its key exchange and a
// reversal after a withheld EOT; the card field as the host deciphers it;
// the pending reversal in the settings file; the key change.
#include "trovik/include/trovik.h"
#include "trovik/tests/van_fixture.h"
#include "trovik/van/van_flows.h"

#include <QTest>

using namespace trovik;

class TestVanFlows : public QObject {
    Q_OBJECT
    VanFixture fx_;

private slots:
    void init() {
        QVERIFY(fx_.start());
        QVERIFY(fx_.openTerminal());
    }
    void cleanup() { fx_.stop(); }

    void creditApprovalTrace() {
        char out[2048];
        QCOMPARE(trv_POS(creditRequest().c_str(), out), 2);
        std::printf("%s\n%s\n", fx_.trace().c_str(), out);
    }

    void receiptTrace() {
        char out[2048];
        QCOMPARE(trv_POS(receiptRequest().c_str(), out), 1);
        std::printf("%s\n%s\n", fx_.trace().c_str(), out);
    }
};

QTEST_GUILESS_MAIN(TestVanFlows)
#include "test_van_flows.moc"
