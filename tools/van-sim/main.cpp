// van-sim: the simulated VAN host as a program, for the demos.
//   van-sim <port file> [card data key hex (32 digits)] [public key file]
// Writes its port to <port file> and the DER public key (hex) to the
// public key file, then serves until killed.
#include "tools/van-sim/van_sim.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: van-sim <port file> [card key hex] [public key file]\n");
        return 2;
    }
    vansim::Host host;
    if (argc > 2 && std::string(argv[2]).size() == 32) {
        std::string hex = argv[2], key;
        for (size_t i = 0; i < 32; i += 2)
            key += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        host.cardDataKey = key;
    }
    if (!host.start())
        return 1;
    if (argc > 3)
        std::ofstream(argv[3]) << host.publicKeyDerHex() << "\n";
    std::ofstream(argv[1]) << host.port() << "\n";
    for (;;)
        pause();
}
