// Without libFuzzer: runs the fuzz target over mutations of well-formed pad
// frames (every reply and request the library knows), from a fixed seed, so
// the run is the same every time.  pad-fuzz-replay [iterations] [seed]
#include "tools/signpad-sim/signpad_sim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern long g_padFuzzAccepted;

int main(int argc, char** argv)
{
    const long iterations = argc > 1 ? std::atol(argv[1]) : 200000;
    std::mt19937 rng(argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 20240131u);
    const std::string fs(1, '\x1C');
    using signpad::Simulator;
    const std::vector<std::string> seeds = {
        Simulator::buildFrame("0810", fs + fs + fs + "01" + fs + "YYY" + fs + "0101" + fs + "Y"),
        Simulator::buildFrame("D310", fs + "0123456789" + fs + fs + fs + fs),
        Simulator::buildFrame("P310", fs + "01" + fs + std::string(16, 'P') + fs + fs + fs),
        Simulator::buildFrame("S110", fs + fs + fs + "02" + fs + std::string(128, 'B') + fs),
        Simulator::buildFrame("P110", fs + "03" + fs + std::string(128, 'B') + fs + fs + fs),
        Simulator::buildFrame("S310", fs + std::string(16, 'A') + fs + "0032" + std::string(32, 'S') + fs +
                                          "07" + fs + "010004VANS" + fs),
        Simulator::buildFrame("S300", fs + "03" + fs + std::string(16, 'K') + fs + std::string(40, ' ') +
                                          fs + "000000001000"),
        Simulator::buildFrame("S200", fs + fs + fs + "01" + fs + std::string(16, 'K')),
        Simulator::buildFrame("P910", fs + std::string(16, 'A') + fs + std::string(16, 'P') + fs + fs + fs),
    };
    const char interesting[] = {'\x02', '\x03', '\x1C', '\x1B', '\x06', '0', '9', 'x'};
    for (long i = 0; i < iterations; ++i) {
        std::string input = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            size_t at = rng() % input.size();
            switch (rng() % 6) {
            case 0: input[at] = static_cast<char>(rng()); break;
            case 1: input[at] = interesting[rng() % sizeof interesting]; break;
            case 2: input.resize(at); break;
            case 3: input.insert(at, 1, interesting[rng() % sizeof interesting]); break;
            case 4: input.erase(at, 1 + rng() % 8); break;
            case 5:   // a length field that claims anything
                if (input.size() > 5) {
                    char digits[8];
                    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(rng() % 10000));
                    input.replace(1, 4, digits, 4);
                }
                break;
            }
        }
        // The bytes live in a buffer of exactly their size, so a read past
        // the end is caught under AddressSanitizer.
        std::vector<uint8_t> exact(input.begin(), input.end());
        LLVMFuzzerTestOneInput(exact.data(), exact.size());
    }
    std::printf("pad-fuzz-replay: %ld inputs (%ld parsed as frames), no fault\n", iterations,
                g_padFuzzAccepted);
    return 0;
}
