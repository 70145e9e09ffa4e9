// The VAN host and the sign pad together: a library folder whose settings
// point at the simulated host and map COM3 to the simulated pad, an opened
// terminal, and builders of the request texts of every kind.
#pragma once

#include "tools/signpad-sim/signpad_sim.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/keys.h"
#include "trovik/tests/van_fixture.h"

#include <sys/stat.h>

#include <initializer_list>
#include <utility>

class PosFixture {
public:
    static constexpr int kPort = 3;

    // extraConfig goes into [Config]; withPad: SIGN_PORT=3 and a pad.
    bool start(bool withPad, const std::string& extraConfig = "", signpad::Config pad = {}) {
        stop();
        if (!van.start(extraConfig) || !van.openTerminal())
            return false;
        std::string ini = van.settings();
        // The terminal's own sections, as a start through the per-terminal
        // exports leaves them: a copy of [CommInfo].
        size_t comm = ini.find("[CommInfo]");
        if (comm == std::string::npos)
            return false;
        size_t next = ini.find('[', comm + 1);
        std::string section = ini.substr(comm, next == std::string::npos ? std::string::npos : next - comm);
        ini += "[10000001_CommInfo]" + section.substr(10);
        if (!section.empty() && section.back() != '\n')
            ini += "\r\n";
        if (withPad) {
            pad.masterKey = std::string(trovik::Library_Keys().masterKey, 16);
            sim = std::make_unique<signpad::Simulator>(pad);
            if (!sim->start())
                return false;
            size_t at = ini.find("SIGN_PORT=0");
            if (at == std::string::npos)
                return false;
            ini.replace(at, 11, "SIGN_PORT=3");
            ini += "[Ports]\r\nCOM3=" + sim->devicePath() + "\r\n";
        }
        writeAll(van.path("TrovikCfg.ini"), ini);
        trovik::Set_Pad_Time_Scale(10);
        return true;
    }
    void stop() {
        if (sim)
            sim->stop();
        sim.reset();
        van.stop();
        trovik::Set_Pad_Time_Scale(100);
    }
    ~PosFixture() { stop(); }

    static int mode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    VanFixture van;
    std::unique_ptr<signpad::Simulator> sim;
};

// A request of `size` blanks with the code, terminal 10000001 and the parts
// given by position.
inline std::string makeRequest(const std::string& code, size_t size,
                               std::initializer_list<std::pair<size_t, std::string>> parts) {
    std::string r(size, ' ');
    r.replace(0, 6, code);
    r.replace(6, 8, "10000001");
    for (const auto& [pos, text] : parts)
        r.replace(pos, text.size(), text);
    return r;
}

inline const std::string kCard = "A4518441234567890=2512101";

inline std::string creditLike(const std::string& code, const std::string& pin = "00") {
    return makeRequest(code, 133, {{14, "0000"}, {18, kCard}, {56, "00"}, {58, "000000001000"},
                                   {70, "000000000091"}, {82, "000000000000"}, {94, "87654321"},
                                   {106, "20251217"}, {114, pin}});
}

// A pad that signs: its image of 480 bytes (120 x 32) and 25 pen points.
inline signpad::Config signingPad() {
    signpad::Config c;
    c.signatureImage = std::string(480, '\x5A');
    c.penPoints = 25;
    return c;
}
