// The serial port on a real pseudo-terminal: line settings, the device a COM
// number maps to, the exclusive open, reads bounded by the time-outs, and the
// port-in-use mark.
#include "trovik/tests/pad_fixture.h"

#include "trovik/serial/serial_port.h"
#include "trovik/support/result_codes.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

using namespace trovik;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class TestSerial : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { pad.stop(); }

    void deviceOfAComPort();
    void lineSpeed_data();
    void lineSpeed();
    void exclusiveOpen();
    void readBoundedByTimeOuts();
    void portInUse();

private:
    PadFixture pad;
};

void TestSerial::deviceOfAComPort()
{
    QVERIFY(pad.start());
    SerialCommCls mapped("COM3", "38400", "None", "8 Bit", "1 Bit");
    QCOMPARE(mapped.portNumber(), 3);
    QCOMPARE(mapped.devicePath(), pad.sim->devicePath());
    SerialCommCls unmapped("COM7", "38400", "None", "8 Bit", "1 Bit");
    QCOMPARE(unmapped.portNumber(), 7);
    QCOMPARE(unmapped.devicePath(), std::string("/dev/ttyS6"));
}

void TestSerial::lineSpeed_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("speed");
    QTest::newRow("38400") << "38400" << 38400;
    QTest::newRow("9600") << "9600" << 9600;
    QTest::newRow("33600 runs at 38400") << "33600" << 38400;
    QTest::newRow("28800 runs at 38400") << "28800" << 38400;
    QTest::newRow("PCI_38400 divisor") << "PCI_38400" << 4300;
    QTest::newRow("56000") << "56000" << 56000;
    QTest::newRow("unknown keeps the speed") << "fast" << 19200;
}

void TestSerial::lineSpeed()
{
    QFETCH(QString, baud);
    QFETCH(int, speed);
    QVERIFY(pad.start());
    {
        SerialCommCls before("COM3", "19200", "None", "8 Bit", "1 Bit");
        QCOMPARE(before.Open_Com(500, 500), 1);
        QCOMPARE(before.lineSpeed(), 19200);
    }
    SerialCommCls port("COM3", baud.toStdString(), "Even", "7 Bit", "2 Bit");
    QCOMPARE(port.Open_Com(500, 500), 1);
    QCOMPARE(port.lineSpeed(), speed);
    QCOMPARE(Serial_Port_Used.load(), 1);
}

void TestSerial::exclusiveOpen()
{
    QVERIFY(pad.start());
    SerialCommCls first("COM3", "38400", "None", "8 Bit", "1 Bit");
    QCOMPARE(first.Open_Com(500, 500), 1);
    SerialCommCls second("COM3", "38400", "None", "8 Bit", "1 Bit");
    QCOMPARE(second.Open_Com(500, 500), 0);
    // Logged whatever the log switch: port number, system code and text.
    Set_Log_Flag(false);
    SerialCommCls third("COM3", "38400", "None", "8 Bit", "1 Bit");
    QCOMPARE(third.Open_Com(500, 500), 0);
    QCOMPARE(pad.logText().count("(Error) Open_Com CreateFile() Sign_Port=[3], error_code=[16], err_msg=["), 2);
    first.Close_Com();
    first.Close_Com_Handles();
    QCOMPARE(second.Open_Com(500, 500), 1);
}

void TestSerial::readBoundedByTimeOuts()
{
    QVERIFY(pad.start());
    SerialCommCls port("COM3", "38400", "None", "8 Bit", "1 Bit");
    QCOMPARE(port.Open_Com(60, 500), 1);
    uint8_t buffer[16];
    // Nothing comes: 0 once the total time (60 ms + 1 ms per byte) is out.
    auto started = Clock::now();
    QCOMPARE(port.Read_Com(std::span(buffer, 5)), 0);
    QVERIFY(Clock::now() - started >= 60ms);

    // The pad answers the status frame with ACK x5 and an 18-byte reply: a
    // read of 5 takes the answer, a read of more takes what is there once
    // the bytes stop.
    const std::string status = "\x02" "00180800\x1C\x1C\x1C\x1C\x03" "15AE";
    QCOMPARE(port.Write_Com(status.data(), static_cast<int>(status.size())), 1);
    QVERIFY(pad.sim->waitForCommands(1, 2s));
    int got = 0;
    for (int i = 0; i < 10 && got < 5; ++i)
        got += port.Read_Com(std::span(buffer + got, size_t(5 - got)));
    QCOMPARE(got, 5);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 5), QByteArray(5, '\x06'));
    uint8_t reply[64];
    QCOMPARE(port.Read_Com(reply), 30);   // the whole 0810 frame, no more
    QCOMPARE(QByteArray(reinterpret_cast<char*>(reply) + 5, 4), QByteArray("0810"));

    port.Close_Com();
    QCOMPARE(port.Read_Com(std::span(buffer, 5)), -1);
    QCOMPARE(port.Write_Com(buffer, 5), 0);
}

void TestSerial::portInUse()
{
    QVERIFY(pad.start());
    QCOMPARE(Check_Port_In_Use(), 0);
    {
        PortExchange running;
        QCOMPARE(running.begin(), 0);
        PortExchange second;
        QCOMPARE(second.begin(), int(Code(Rc::PortInUse)));
        QCOMPARE(second.begin(), int(Code(Rc::PortInUse)));   // never shares, however often asked
        QCOMPARE(Check_Port_In_Use(), int(Code(Rc::PortInUse)));
    }
    QCOMPARE(Check_Port_In_Use(), 0);

    // A mark left by an exchange that never closed: refused once, cleared.
    Serial_Port_Used = 1;
    PortExchange next;
    QCOMPARE(next.begin(), int(Code(Rc::PortInUse)));
    QVERIFY(!next.held());
    QCOMPARE(next.begin(), 0);
    QVERIFY(pad.logText().contains("Serial port is still used"));
}

QTEST_GUILESS_MAIN(TestSerial)
#include "trovik/tests/test_serial.moc"
