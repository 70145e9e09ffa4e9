// Shared by the VAN tests: a simulated VAN host on loopback, a library
// folder of the test's own (settings pointing at the host, the host's public
// key as van_public_key, known working keys), short link time-outs, and a
// readable rendering of the bytes on the wire.
#pragma once

#include "tools/van-sim/van_sim.h"
#include "trovik/settings/settings.h"
#include "trovik/support/log.h"
#include "trovik/support/module.h"
#include "trovik/tests/file_helpers.h"
#include "trovik/van/van_link.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <string>

class VanFixture {
public:
    // A fresh folder and host.  extraConfig goes into [Config].
    bool start(const std::string& extraConfig = "") {
        stop();
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return false;
        trovik::Set_Module_Folder(dir->path().toStdString());
        host = std::make_unique<vansim::Host>();
        if (!host->start())
            return false;
        trovik::LinkTiming& t = trovik::Link_Timing();
        t = trovik::LinkTiming{};
        t.connectMs = 2000;
        t.controlMs = 1000;
        t.replyMs = 2000;
        t.failoverPauseMs = 10;
        const std::string port = std::to_string(host->port());
        writeAll(path("TrovikKeys.ini"), "[Keys]\nvan_public_key=" + host->publicKeyDerHex() +
                                             "\n[Hosts]\nTEST=127.0.0.1\nTEST_PORT=" + port +
                                             "\nTEST_SECONDARY_PORT=" + port + "\n");
        writeAll(path("TrovikCfg.ini"), "[Config]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=0\r\nLOG_FLAG=Y\r\n" + extraConfig +
                                            "[CommInfo]\r\nMSIP=127.0.0.1\r\nMSPORT=" + port +
                                            "\r\nMSIP2=127.0.0.1\r\nMSPORT2=" + port + "\r\n");
        trovik::Set_Log_Flag(true);
        return true;
    }

    // Working keys in the settings as a terminal start leaves them: the
    // host's card data key and a PIN key.
    bool openTerminal() {
        trovik::Settings& s = trovik::Library_Settings();
        if (trovik::Read_Inifile("020090") != 1)
            return false;
        std::memcpy(s.cardDataKey, host->cardDataKey.data(), 16);
        std::memcpy(s.pinKeyIndex, "01", 2);
        std::memcpy(s.pinWorkingKey, host->pinWorkingKey.data(), 16);
        std::string block(210, ' ');
        const std::string port = std::to_string(host->port());
        block.replace(168, 9, "127.0.0.1");
        block.replace(183, port.size(), port);
        block.replace(189, 9, "127.0.0.1");
        block.replace(204, port.size(), port);
        return trovik::Write_Start_Info(block) == 1;
    }

    void stop() {
        if (host)
            host->stop();
        host.reset();
        trovik::Set_Module_Folder({});
        dir.reset();
    }
    ~VanFixture() { stop(); }

    std::string path(const std::string& name) const { return dir->filePath(QString::fromStdString(name)).toStdString(); }
    std::string settings() const { return readAll(path("TrovikCfg.ini")); }
    std::string log() const { return readAll(trovik::Log_File_Path()); }

    // The bytes as text: control bytes by name, other bytes outside
    // printable ASCII as {hex}.
    static std::string render(const std::string& bytes) {
        static const char* names[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                        "VT", "FF", "CR", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                        "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
        std::string out;
        for (unsigned char c : bytes) {
            if (c < 32)
                out += std::string("<") + names[c] + ">";
            else if (c < 127)
                out += char(c);
            else {
                char h[8];
                std::snprintf(h, sizeof h, "{%02X}", c);
                out += h;
            }
        }
        return out;
    }
    // The whole conversation, one line per write: "H " from the host, "T "
    // from the terminal.
    std::string trace() const {
        std::string out;
        for (const vansim::Event& e : host->events())
            out += (e.fromHost ? "H " : "T ") + render(e.bytes) + "\n";
        return out;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<vansim::Host> host;
};

// A credit approval request "020010" of 133 characters: terminal 10000001,
// kind character "A", card number 4518441234567890 and track data, amount 1,000 won.
inline std::string creditRequest(const std::string& code = "020010") {
    std::string r = code + "10000001" + "0000";
    std::string card = "A4518441234567890=2512101";
    card.resize(38, ' ');
    r += card + "00" + "000000001000" + "000000000091" + "000000000000";
    r.resize(114, ' ');
    r += "00";
    r.resize(133, ' ');
    return r;
}

// A cash receipt request "020040" of 114 characters: keyed telephone number.
inline std::string receiptRequest() {
    std::string r = std::string("020040") + "10000001" + "0000";
    std::string card = "@01012345678";
    card.resize(38, ' ');
    r += card + "1" + "000000005000" + "000000000455" + "000000000000";
    r.resize(114, ' ');
    return r;
}
