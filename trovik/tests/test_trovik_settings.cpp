// TrovikCfg.ini: the readers with their defaults and clamps, the writers,
// the keys file and the settings exports.
#include "trovik/include/trovik.h"

#include "trovik/security/crypto.h"
#include "trovik/settings/keys.h"
#include "trovik/settings/settings.h"
#include "trovik/support/cp949.h"
#include "trovik/support/log.h"
#include "trovik/support/module.h"
#include "trovik/support/popup.h"
#include "trovik/tests/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/resource.h>

using namespace trovik;

namespace {
// The merchant block of a start reply: 210 bytes, hosts and ports at the end.
std::string merchantBlock() {
    // The block has no separators, so every width counts: texts of 24, 40, 14, 12, 40 and 14 bytes
    // make 144.
    std::string b;
    b += "Trovik Mart              ";  // 24 + 1 extra blank trimmed below
    b.resize(24);
    b += std::string(40, 'A');
    b += "02-1234-5678  ";
    b += "Kim         ";
    b += std::string(40, 'G');
    b += "02-9876-5432  ";
    // Blanks fill bytes 145 to 168 so that the first host starts at 169; 15 + 6 + 15 + 6 more
    // bytes then give the 210.
    b.resize(168, ' ');
    b += "10.1.2.3       ";  // 169-183
    b += "10071 ";           // 184-189
    b += "10.1.2.4       ";  // 190-204
    b += "10072 ";           // 205-210
    return b;
}
}  // namespace

// Runs the exported calls and the internal readers against one settings file in a temporary
// folder. A test writes the file text, makes the call, then checks the return code, the loaded
// settings, the file bytes and the log. Settings and log flag belong to the process, so init() has
// to reset them between tests.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Full path of the settings file, set once in initTestCase() after the temporary folder is
    // known to exist.
    std::string ini_;

    // Replaces the whole file; signPort() relies on this when it compares the complete text after
    // a second setIni().
    void setIni(const std::string& text) { writeAll(ini_, text); }
    std::string log() { return readAll(Log_File_Path()); }

private slots:
    // Runs once, before the first init(). The module folder must be set here because the library
    // looks there for its settings and init() already asks for the log path.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        Set_Module_Folder(dir_.path().toStdString());
        ini_ = dir_.path().toStdString() + "/TrovikCfg.ini";
    }
    // Runs before every test and every data row. A file left by an earlier row would change the
    // result: createIni() needs no settings file, and a leftover keys file would replace the
    // built-in keys.
    void init() {
        std::remove(ini_.c_str());
        std::remove(Log_File_Path().c_str());
        std::remove((dir_.path().toStdString() + "/TrovikKeys.ini").c_str());
        Set_Log_Flag(false);
        Library_Settings() = Settings{};
    }

    // Creation succeeds only when no file is there. The second call must return -37 and leave the
    // existing text alone, so a configured system is not turned back to TEST.
    void createIni() {
        QCOMPARE(trv_CREATE_INI(), 1);
        // The new file has CRLF between its lines and no line break after the last one.
        QCOMPARE(readAll(ini_), std::string("[CONFIG]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=0\r\nLOG_FLAG=N"));
        QCOMPARE(fileMode(ini_), 0600);
        setIni("[CONFIG]\r\nTRV_SYSTEM=REAL\r\n");
        QCOMPARE(trv_CREATE_INI(), -37);
        QCOMPARE(readAll(ini_), std::string("[CONFIG]\r\nTRV_SYSTEM=REAL\r\n"));
        // Written whatever the log switch.
        QVERIFY(log().find("(Error) File exist (TrovikCfg.ini) ! [" + ini_ + "]") != std::string::npos);
        // No temporary files are left behind.
        QCOMPARE(QDir(dir_.path()).entryList({"TrovikCfg.ini.*"}, QDir::Files).size(), 0);
    }

    void rewriteTightensInstallerMode_data() {
        // Chooses the setter: 0 calls trv_SET_SIGNPORT, 1 calls trv_SET_Flag. Both rewrite the
        // file, so both must end with the same mode.
        QTest::addColumn<int>("which");
        QTest::newRow("trv_SET_SIGNPORT") << 0;
        QTest::newRow("trv_SET_Flag") << 1;
    }
    void rewriteTightensInstallerMode() {
        // An installer left the file readable by everyone; the library's own
        // rewrite leaves it readable by its owner only.
        QFETCH(int, which);
        // All the keys are present beforehand, because trv_SET_SIGNPORT returns -1 when the file
        // has no SIGN_PORT line.
        setIni("[Config]\nSIGN_PORT=4\nLOG_FLAG=N\nSIGN_AUTO_FLAG=N\nSIGN_SIZE_FLAG=0\n");
        // The mode is set explicitly, so the starting point does not depend on the umask or on how
        // the helper creates files.
        QCOMPARE(::chmod(ini_.c_str(), 0644), 0);
        char out[4] = {};
        // "NY1" means log off, automatic flag on, size flag 1. The result buffer takes three flags
        // and a terminating NUL.
        QCOMPARE(which == 0 ? trv_SET_SIGNPORT(3) : trv_SET_Flag("NY1", out), 1);
        QCOMPARE(fileMode(ini_), 0600);
        // The changed value proves that the file was really rewritten, not merely given a new
        // mode.
        QVERIFY(readAll(ini_).find(which == 0 ? "SIGN_PORT=3" : "SIGN_AUTO_FLAG=Y") != std::string::npos);
    }

    // Without a settings file the getters, setters and both readers answer -33, and none of them
    // creates the file.
    void missingFile() {
        // Filled with 'x' so that the check of out[0] can tell that trv_GET_Flag empties the
        // buffer on failure as well.
        char out[4] = {'x', 'x', 'x', 'x'};
        QCOMPARE(trv_GET_SIGNPORT(), -33);
        QCOMPARE(trv_SET_SIGNPORT(1), -33);
        QCOMPARE(trv_GET_Flag(out), -33);
        QCOMPARE(out[0], '\0');
        QCOMPARE(trv_SET_Flag("YY1", out), -33);
        QCOMPARE(Read_Inifile("010010"), -33);
        QCOMPARE(Read_Inifile_MultiUser("010010TID00001"), -33);
        QVERIFY(!QFile::exists(QString::fromStdString(ini_)));
        std::string l = log();
        QVERIFY(l.find("[-33 ] [(Error) File does not exist TrovikCfg.ini ! [") != std::string::npos);
        QVERIFY(l.find("(Error) File does not exist TrovikCfg.ini ! (Read_Inifile) [") != std::string::npos);
    }

    void signPort() {
        // With the key missing, the getter and setter both report -1 and the setter adds no line,
        // while Read_Inifile still succeeds and takes port 0.
        setIni("[Config]\nTRV_SYSTEM=TEST\nLOG_FLAG=N\n");
        QCOMPARE(trv_GET_SIGNPORT(), -1);
        QCOMPARE(trv_SET_SIGNPORT(3), -1);
        QVERIFY(readAll(ini_).find("SIGN_PORT") == std::string::npos);
        QCOMPARE(Read_Inifile("020090"), 1);
        QCOMPARE(Library_Settings().signPort, 0);

        setIni("[Config]\nSIGN_PORT=4\n");
        QCOMPARE(trv_GET_SIGNPORT(), 4);
        QCOMPARE(trv_SET_SIGNPORT(0), 1);
        QCOMPARE(trv_GET_SIGNPORT(), 0);
        QCOMPARE(trv_SET_SIGNPORT(12), 1);
        QCOMPARE(trv_GET_SIGNPORT(), 12);
        // Two writes after each other leave one SIGN_PORT line, and the file keeps its bare LF
        // line ends.
        QCOMPARE(readAll(ini_), std::string("[Config]\nSIGN_PORT=12\n"));
        setIni("[Config]\nSIGN_PORT=123\n");
        QCOMPARE(trv_GET_SIGNPORT(), 12);  // first two characters
        setIni("[Config]\nSIGN_PORT=x1\n");
        // Text that does not start with a digit reads as port 0, not as an error.
        QCOMPARE(trv_GET_SIGNPORT(), 0);
    }

    // A negative port, and one the two-digit setting cannot hold (100 would
    // read back as 10), are refused with the pad-check popup; nothing is written.
    void portOutOfRangeShowsPadCheck_data() {
        QTest::addColumn<int>("port");
        QTest::newRow("negative") << -1;
        QTest::newRow("three digits") << 100;
    }
    void portOutOfRangeShowsPadCheck() {
        QFETCH(int, port);
        setIni("[Config]\nSIGN_PORT=2\n");
        // The popup count runs on through the whole process, so only the difference from this
        // value means anything.
        int before = Headless_Popup_Count();
        QCOMPARE(trv_SET_SIGNPORT(port), -1);
        QCOMPARE(Headless_Popup_Count(), before + 1);
        QCOMPARE(trv_GET_SIGNPORT(), 2);
        // 99 is the largest port that fits two digits; it shows that the limit lies exactly
        // between 99 and 100.
        QCOMPARE(trv_SET_SIGNPORT(99), 1);
        QCOMPARE(trv_GET_SIGNPORT(), 99);
    }

    void clamps_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("waitCount");
        QTest::addColumn<int>("minCount");
        QTest::addColumn<bool>("logOn");
        // Expected values for a file without the optional keys: wait count 60, minimum count 20,
        // log off.
        QTest::newRow("defaults") << "" << 60 << 20 << false;
        // The timeout rows fit a wait count of twice the timeout held between 20 and 120: 5 gives
        // 10 and is raised to 20, 90 gives 180 and is cut to 120, 45 gives 90. Text counts as 0
        // and ends at 20.
        QTest::newRow("timeout 5") << "SIGN_TIMEOUT_FLAG=5\n" << 20 << 20 << false;
        QTest::newRow("timeout 90") << "SIGN_TIMEOUT_FLAG=90\n" << 120 << 20 << false;
        QTest::newRow("timeout 45") << "SIGN_TIMEOUT_FLAG=45\n" << 90 << 20 << false;
        QTest::newRow("timeout text") << "SIGN_TIMEOUT_FLAG=abc\n" << 20 << 20 << false;
        // The minimum count has a floor of 10, so 3 becomes 10, but 500 passes unchanged.
        QTest::newRow("min 3") << "SIGN_MIN_CNT=3\n" << 60 << 10 << false;
        QTest::newRow("min 500") << "SIGN_MIN_CNT=500\n" << 60 << 500 << false;
        // Neither value is a plain Y or N; "yes" switches the log on and "N0" leaves it off, as
        // their first letters say.
        QTest::newRow("log yes") << "LOG_FLAG=yes\n" << 60 << 20 << true;
        QTest::newRow("log N0") << "LOG_FLAG=N0\n" << 60 << 20 << false;
    }
    void clamps() {
        QFETCH(QString, lines);
        QFETCH(int, waitCount);
        QFETCH(int, minCount);
        QFETCH(bool, logOn);
        setIni("[CONFIG]\nTRV_SYSTEM=TEST\n" + lines.toStdString());
        // The "020090" read loads the settings without needing an opened terminal, so these rows
        // can do without a key block.
        QCOMPARE(Read_Inifile("020090"), 1);
        QCOMPARE(Library_Settings().waitCount, waitCount);
        QCOMPARE(Library_Settings().signMinCount, minCount);
        QCOMPARE(Log_Flag(), logOn);
        Set_Log_Flag(false);
    }

    void configValues() {
        // Mixes awkward but accepted input: a section name in lower case, flags in both cases, a
        // system name that is too long, and a host and port longer than their fields. The pad
        // message is stored in CP949, hence the conversion.
        setIni("[config]\nTRV_SYSTEM=REALLY\nSIGN_PORT=3\nSIGN_AUTO_FLAG=y\nSIGN_SIZE_FLAG=1\n"
               "POS_SECURITY_FLAG=n\nORVEL_POINT=Y\nORVEL_AUTO_INQ=y\nORVEL_POINT_RECEIPT=Y\n"
               "SIGN_ERR_MSG=" + Utf8_To_Cp949("패드<br>확인") + "\n"
               "[CommInfo]\nMSIP=192.168.100.200.extra\nMSPORT=123456\n");
        QCOMPARE(Read_Inifile("020090"), 1);  // "REAL" is the first four characters
        const Settings& s = Library_Settings();
        QCOMPARE(QString::fromStdString(s.system), QString("REAL"));
        QCOMPARE(s.signPort, 3);
        QCOMPARE(s.signAutoFlag, 1);
        QCOMPARE(s.signSizeFlag, 1);
        QCOMPARE(s.posSecurityFlag, 0);
        // ORVEL_POINT and ORVEL_AUTO_INQ both switched on give mode 2.
        QCOMPARE(s.pointsMode, 2);
        QCOMPARE(s.pointsReceiptFlag, 1);
        // The "<br>" of the one-line file entry has become a line break in memory.
        QCOMPARE(QString::fromStdString(Cp949_To_Utf8(s.signErrMsg)), QString("패드\n확인"));
        // A configured SIGN_ERR_MSG is what the pad-check popup shows.
        QCOMPARE(Pad_Check_Message(), s.signErrMsg);
        // The start request uses the built-in hosts whatever the file says.
        QCOMPARE(s.hostPrimary, Library_Keys().realPrimaryHost);
        QCOMPARE(s.portPrimary, 10071);
        QCOMPARE(s.portSecondary, 10072);
    }

    void invalidSystem() {
        // A wrong system name returns the same -33 as a missing file, so the log text is what
        // tells the two apart. It is written although the log flag is off.
        setIni("[Config]\nTRV_SYSTEM=PROD\n");
        QCOMPARE(Read_Inifile("020090"), -33);
        QVERIFY(log().find("(Error) Invalid TRV_SYSTEM of TrovikCfg.ini ! (Read_Inifile)") != std::string::npos);
    }

    // A terminal opening stored by Write_Start_Info reads back: hosts of the
    // file, the clear working keys, the PIN key index; the key block is not
    // logged and the master key never appears in the file.
    void startInfoRoundTrip() {
        // The log must be on here; otherwise the later checks that no key reaches it would prove
        // little.
        setIni("[Config]\r\nTRV_SYSTEM=TEST\r\nLOG_FLAG=Y\r\n");
        QCOMPARE(Read_Inifile("020090"), 1);
        // This is a reference to the library's own settings, so the keys copied in below are the
        // ones Write_Start_Info stores.
        Settings& s = Library_Settings();
        std::memcpy(s.cardDataKey, "CARD-DATA-KEY-16", 16);
        std::memcpy(s.pinWorkingKey, "PIN-WORKING-KEY!", 16);
        std::memcpy(s.pinKeyIndex, "07", 2);
        QCOMPARE(Write_Start_Info(merchantBlock()), 1);
        std::string file = readAll(ini_);
        QVERIFY(file.find("MSIP=10.1.2.3\r\n") != std::string::npos);
        QVERIFY(file.find("MSPORT=10071\r\n") != std::string::npos);
        // The telephone number keeps its two padding blanks, unlike the host and port above, which
        // are trimmed.
        QVERIFY(file.find("Merch_Tel=02-1234-5678  \r\n") != std::string::npos);
        QVERIFY(file.find("CARD-DATA-KEY") == std::string::npos);
        QVERIFY(file.find(Library_Keys().masterKey) == std::string::npos);
        size_t at = file.find("HELMCORKEY=");
        QVERIFY(at != std::string::npos);
        // "HELMCORKEY=" is 11 characters long, so what remains up to the line end is the key block
        // alone, 52 characters.
        QCOMPARE(file.find("\r\n", at) - at - 11, size_t(52));

        // Wipes the keys from memory, so the values compared below can only have come from the
        // file.
        s = Settings{};
        // The "010010" read needs an opened terminal: it takes the key block and the hosts from
        // the file, where the "020090" read uses the built-in hosts.
        QCOMPARE(Read_Inifile("010010"), 1);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(s.cardDataKey), 16), QByteArray("CARD-DATA-KEY-16"));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(s.pinWorkingKey), 16), QByteArray("PIN-WORKING-KEY!"));
        QCOMPARE(QByteArray(s.pinKeyIndex), QByteArray("07"));
        QCOMPARE(s.hostPrimary, std::string("10.1.2.3"));
        QCOMPARE(s.portSecondary, 10072);
        std::string l = log();
        QVERIFY(l.find("CARD-DATA-KEY") == std::string::npos);
        QVERIFY(l.find(file.substr(at + 11, 52)) == std::string::npos);
        QVERIFY(l.find(Library_Keys().masterKey) == std::string::npos);
    }

    // Follows one file through the key block's failures: none stored gives -35, one stored under
    // another system gives -36, and one that cannot be decoded gives -35 again.
    void keyBlockChecks() {
        setIni("[Config]\nTRV_SYSTEM=TEST\n");
        QCOMPARE(Read_Inifile("020090"), 1);
        QCOMPARE(Read_Inifile("010010"), -35);  // terminal not opened
        Settings& s = Library_Settings();
        std::memcpy(s.pinKeyIndex, "01", 2);
        QCOMPARE(Write_Start_Info(merchantBlock()), 1);
        // An empty terminal ID selects the common [IncompleteInfo] section.
        Write_Pending_Reversal("", reinterpret_cast<const uint8_t*>("REVERSAL"), 8);
        std::string file = readAll(ini_);
        // Opened under TEST, read after the system became REAL.
        size_t at = file.find("TRV_SYSTEM=TEST");
        // Both texts are 15 characters long, so the system changes and the rest of the file, key
        // block included, stays byte for byte the same.
        writeAll(ini_, file.replace(at, 15, "TRV_SYSTEM=REAL"));
        QCOMPARE(Read_Inifile("010010"), -36);
        // The refused read must not cost the pending reversal. LEN counts bytes, not hex digits:
        // the 8 bytes of "REVERSAL" are stored as 16 digits.
        QVERIFY(readAll(ini_).find("LEN=0008") != std::string::npos);
        QVERIFY(readAll(ini_).find("DATA=524556455253414C") != std::string::npos);
        // A key block that does not decode is no key.
        setIni("[Config]\nTRV_SYSTEM=TEST\n[CommInfo]\nHELMCORKEY=!!notakey\n");
        QCOMPARE(Read_Inifile("010010"), -35);
    }

    // Reading the settings takes the pending reversal but leaves it in the
    // file; it goes only when the reversal is settled.
    void pendingReversalStays() {
        // LEN=0004 goes with eight hex digits, two for each byte.
        setIni("[Config]\nTRV_SYSTEM=TEST\n[IncompleteInfo]\nLEN=0004\nDATA=DEADBEEF\n");
        QCOMPARE(Read_Inifile("020090"), 1);
        QCOMPARE(Pending_Reversal().length, 4);
        QCOMPARE(Pending_Reversal().bytes, (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));
        QVERIFY(readAll(ini_).find("DATA=DEADBEEF") != std::string::npos);
        QCOMPARE(Remove_Pending_Reversal(""), 1);
        QVERIFY(readAll(ini_).find("LEN") == std::string::npos);
        // A fresh read after the removal finds no record, so the reversal cannot come back from
        // the file.
        QCOMPARE(Read_Inifile("020090"), 1);
        QCOMPARE(Pending_Reversal().length, 0);
        // A record whose DATA is short or not hexadecimal is not taken.
        setIni("[Config]\nTRV_SYSTEM=TEST\n[IncompleteInfo]\nLEN=0004\nDATA=DEADBE\n");
        // Six digits make three bytes while LEN says four. The record is skipped, yet the read
        // itself still returns 1 and the line stays in the file.
        QCOMPARE(Read_Inifile("020090"), 1);
        QCOMPARE(Pending_Reversal().length, 0);
        QVERIFY(readAll(ini_).find("DATA=DEADBE") != std::string::npos);
    }

    // A pending-reversal length that no record has is refused before any
    // room is made for it (the file may be damaged).
    void pendingReversalLengthOutOfRange_data() {
        QTest::addColumn<QByteArray>("len");
        // 4097 is the first length refused. It is too small to show in the memory check, so this
        // row rests on the length and the empty buffer.
        QTest::newRow("just over the limit") << QByteArray("4097");
        QTest::newRow("two gigabytes") << QByteArray("2000000000");
        QTest::newRow("largest int") << QByteArray("2147483647");
    }
    void pendingReversalLengthOutOfRange() {
        QFETCH(QByteArray, len);
        setIni("[Config]\nTRV_SYSTEM=TEST\n[IncompleteInfo]\nLEN=" + len.toStdString() + "\nDATA=DEADBEEF\n");
        // ru_maxrss is a peak that never falls, so the difference between the two samples is the
        // growth during this one read. The bound of 256 * 1024 KiB is 256 MiB, far below the two
        // large lengths.
        struct rusage before {};
        getrusage(RUSAGE_SELF, &before);
        QCOMPARE(Read_Inifile("020090"), 1);
        struct rusage after {};
        getrusage(RUSAGE_SELF, &after);
        QCOMPARE(Pending_Reversal().length, 0);
        QVERIFY(Pending_Reversal().bytes.empty());
        // Peak memory (in KiB) did not grow by the length asked for.
        QVERIFY2(after.ru_maxrss - before.ru_maxrss < 256 * 1024,
                 qPrintable(QString("peak memory grew by %1 KiB").arg(after.ru_maxrss - before.ru_maxrss)));
    }

    void setFlag_data() {
        // The columns are the argument, the three flags handed back, and the lines expected after
        // "[Config]".
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("stored");
        // Lower-case input is stored in upper case, and the size flag gets a line although the
        // file had none.
        QTest::newRow("y N 1") << QByteArray("yN1") << QByteArray("YN1") << QByteArray("LOG_FLAG=Y\nSIGN_AUTO_FLAG=N\nSIGN_SIZE_FLAG=1\n");
        // Characters that are not valid flags change nothing. The old values come back by their
        // first letters, "no" as n and "Yes" as Y, and the missing size flag as 0.
        QTest::newRow("x x 2") << QByteArray("xx2") << QByteArray("nY0") << QByteArray("LOG_FLAG=no\nSIGN_AUTO_FLAG=Yes\n");
        // A text shorter than three characters sets only the flags it reaches; the others keep
        // their stored values.
        QTest::newRow("short text") << QByteArray("Y") << QByteArray("YY0") << QByteArray("LOG_FLAG=Y\nSIGN_AUTO_FLAG=Yes\n");
        QTest::newRow("null") << QByteArray() << QByteArray("nY0") << QByteArray("LOG_FLAG=no\nSIGN_AUTO_FLAG=Yes\n");
    }
    void setFlag() {
        QFETCH(QByteArray, flags);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, stored);
        setIni("[Config]\nLOG_FLAG=no\nSIGN_AUTO_FLAG=Yes\n");
        // Left uninitialised on purpose: the terminating NUL checked below has to be written by
        // the call.
        char result[4];
        // The row without data must arrive as a real null pointer; constData() of a null
        // QByteArray would give an empty string instead.
        QCOMPARE(trv_SET_Flag(flags.isNull() ? nullptr : flags.constData(), result), 1);
        QCOMPARE(QByteArray(result, 3), out);
        QCOMPARE(result[3], '\0');
        QCOMPARE(QByteArray::fromStdString(readAll(ini_)), "[Config]\n" + stored);
        char get[4];
        QCOMPARE(trv_GET_Flag(get), 1);
        QCOMPARE(QByteArray(get), out);
    }

    void multiTerminal() {
        std::string text = "[Config]\nTRV_SYSTEM=TEST\n";
        // Makes 29 opened terminals, T0001000 to T0001028, each ID eight characters long.
        for (int i = 0; i < 29; ++i)
            text += "[T000" + std::to_string(1000 + i) + "_CommInfo]\nHELMCORKEY=\n";
        setIni(text);
        // With 29 sections in the file one more terminal is still accepted. The read also
        // remembers its ID and adds the missing SIGN_PORT line.
        QCOMPARE(Read_Inifile_MultiUser("020090NEWTID01"), 1);
        QCOMPARE(Library_Settings().lastTid, std::string("NEWTID01"));
        QVERIFY(readAll(ini_).find("SIGN_PORT=0") != std::string::npos);
        // A terminal already opened is not counted against the limit.
        setIni(text + "[CommInfo]\n");
        // The common [CommInfo] section counts too, which makes 30, so a new terminal gets -99.
        // T0001000 has its section already and passes, but its empty key gives -35 once a
        // transaction needs it.
        QCOMPARE(Read_Inifile_MultiUser("020090NEWTID02"), -99);
        QCOMPARE(Read_Inifile_MultiUser("020090T0001000"), 1);
        QCOMPARE(Read_Inifile_MultiUser("010010T0001000"), -35);
        // Terminal IDs that would name another section are refused.
        QCOMPARE(Read_Inifile_MultiUser("020090T]\nX=001"), -1);
        // The ID above has the right length and fails for its characters; this one has only five
        // characters instead of eight.
        QCOMPARE(Read_Inifile_MultiUser("020090SHORT"), -1);
    }

    void multiTerminalStartInfo() {
        setIni("[Config]\nTRV_SYSTEM=TEST\n");
        // This read has to come first: the write below receives only the block and takes the
        // terminal ID that the read remembered.
        QCOMPARE(Read_Inifile_MultiUser("020090TERM0001"), 1);
        std::string block = merchantBlock();
        // Index 10 is the final "t" of "Trovik Mart", so the stored name must begin with "Trovik
        // Mar".
        block[10] = '\n';  // a line break in a merchant text cannot add a line
        QCOMPARE(Write_Start_Info_MultiUser(block), 1);
        std::string file = readAll(ini_);
        QVERIFY(file.find("[TERM0001_CommInfo]") != std::string::npos);
        QVERIFY(file.find("MSIP=10.1.2.3       \n") != std::string::npos);  // 15 characters, not trimmed
        QVERIFY(file.find("[TERM0001_UserInfo]\nMerch_Name=Trovik Mar") != std::string::npos);
        QCOMPARE(Read_Inifile_MultiUser("010010TERM0001"), 1);
        // Opening one terminal does not open another: TERM0002 has no key block of its own.
        QCOMPARE(Read_Inifile_MultiUser("010010TERM0002"), -35);
    }

    // Each entry of the keys file is judged alone: a valid one replaces the built-in value, an
    // invalid one leaves it in force and is logged by name without its value.
    void keysFile() {
        std::string keys = dir_.path().toStdString() + "/TrovikKeys.ini";
        writeAll(keys, "[Keys]\nmaster_key=ABCDEFGHIJKLMNOP\npoints_file_key=short\n[Hosts]\nTEST=10.9.8.7\nREAL_PRIMARY=not-an-ip\n");
        // A copy is taken, so these values stay put when the file is removed further down.
        LibraryKeys k = Library_Keys();
        QCOMPARE(QByteArray(k.masterKey), QByteArray("ABCDEFGHIJKLMNOP"));
        QCOMPARE(std::strlen(k.pointsFileKey), size_t(16));
        QVERIFY(QByteArray(k.pointsFileKey) != "short");
        QCOMPARE(k.testHost, std::string("10.9.8.7"));
        QCOMPARE(k.realPrimaryHost, std::string("203.0.113.71"));
        std::string l = log();
        QVERIFY(l.find("Invalid points_file_key") != std::string::npos);
        QVERIFY(l.find("short") == std::string::npos);
        QVERIFY(l.find("not-an-ip") == std::string::npos);
        std::remove(keys.c_str());
        // The file is looked at again on each call, so the built-in test host returns as soon as
        // the file is gone.
        QCOMPARE(Library_Keys().testHost, std::string("127.0.0.1"));
    }

    void comDevice() {
        // COM numbers start at 1 and device numbers at 0, so COM3 is ttyS2. A [Ports] entry
        // overrides only its own port, and port 0 gives an empty path.
        QCOMPARE(Com_Device_Path(3), std::string("/dev/ttyS2"));
        setIni("[Ports]\nCOM3=/dev/pts/7\n");
        QCOMPARE(Com_Device_Path(3), std::string("/dev/pts/7"));
        QCOMPARE(Com_Device_Path(1), std::string("/dev/ttyS0"));
        QCOMPARE(Com_Device_Path(0), std::string());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "trovik/tests/test_trovik_settings.moc"
