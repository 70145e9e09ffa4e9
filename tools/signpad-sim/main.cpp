// signpad-sim: a simulated sign pad on a pseudo-terminal.
//
//   signpad-sim [--link PATH] [--trace FILE] [--digits TEXT] [--delay MS]
//               [--pen POINTS] [--sign-image BYTES]
//               [--caps YYY] [--keys 0101] [--sign-index 01] [--sign-end Y]
//               [--master-key KEY16] [--cancel] [--fault CMD=FAULT]...
//
// Prints the device to open (the slave side of the pseudo-terminal), and with
// --link also makes a symbolic link to it, then answers frames until it gets
// SIGINT or SIGTERM.  Faults: none silence nak esc-answer two-ack esc-run
// single-esc bad-length split wrong-crc over-long truncated; CMD is a command
// such as 0800 or D300, or * for every command.
#include "tools/signpad-sim/signpad_sim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <pthread.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: signpad-sim [--link PATH] [--trace FILE] [--digits TEXT] [--delay MS]\n"
                 "                   [--pen POINTS] [--sign-image BYTES]\n"
                 "                   [--caps YYY] [--keys 0101] [--sign-index 01] [--sign-end Y]\n"
                 "                   [--master-key KEY16] [--cancel] [--fault CMD=FAULT]...\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    signpad::Config cfg;
    std::string link;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc)
                return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--cancel") {
            cfg.customerCancels = true;
        } else if (!value(&v)) {
            return usage();
        } else if (arg == "--link") {
            link = v;
        } else if (arg == "--trace") {
            cfg.tracePath = v;
        } else if (arg == "--digits") {
            cfg.keyedDigits = v;
        } else if (arg == "--delay") {
            cfg.keyDelayMs = std::atoi(v.c_str());
        } else if (arg == "--pen") {
            cfg.penPoints = std::atoi(v.c_str());
        } else if (arg == "--sign-image") {
            cfg.signatureImage = std::string(static_cast<size_t>(std::atoi(v.c_str())), '\x5A');
        } else if (arg == "--caps") {
            cfg.capabilities = v;
        } else if (arg == "--keys") {
            cfg.keyNumbers = v;
        } else if (arg == "--sign-index") {
            cfg.signKeyIndex = v;
        } else if (arg == "--sign-end") {
            cfg.signEnd = v;
        } else if (arg == "--master-key") {
            if (v.size() != 16) {
                std::fprintf(stderr, "signpad-sim: the master key has 16 characters\n");
                return 2;
            }
            cfg.masterKey = v;
        } else if (arg == "--fault") {
            auto eq = v.find('=');
            signpad::Fault f;
            if (eq == std::string::npos || !signpad::parseFault(v.substr(eq + 1), &f)) {
                std::fprintf(stderr, "signpad-sim: bad fault '%s'\n", v.c_str());
                return 2;
            }
            cfg.faults[v.substr(0, eq)] = f;
        } else {
            return usage();
        }
    }

    // SIGINT and SIGTERM are taken by sigwait below, whatever thread they hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    signpad::Simulator sim(cfg);
    std::string error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "signpad-sim: %s\n", error.c_str());
        return 1;
    }
    if (!link.empty()) {
        unlink(link.c_str());
        if (symlink(sim.devicePath().c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "signpad-sim: cannot link %s: %s\n", link.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    std::printf("%s\n", sim.devicePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    sim.stop();
    if (!link.empty())
        unlink(link.c_str());
    return 0;
}
