// Without libFuzzer: runs the fuzz target over mutations of well-formed VAN
// replies (credit, points, cash receipt, start, key exchange, partner data),
// from a fixed seed, so the run is the same every time.
//   van-fuzz-replay [iterations] [seed]
#include "tools/van-sim/van_sim.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern long g_vanFuzzApproved;

int main(int argc, char** argv)
{
    const long iterations = argc > 1 ? std::atol(argv[1]) : 200000;
    std::mt19937 rng(argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 20261217u);
    const std::string rs(1, '\x1E');
    const std::string key(16, '\x1C');  // binary blocks full of separators
    using vansim::Host;
    const std::string msg = "0000" + rs + "  MESSAGE  TEXT";
    const std::string lines = "HEAD" + rs + "LINE ONE" + rs + rs + "LINE TWO" + rs + "THREE" + rs + "FOUR" + rs + "FIVE";
    const std::vector<std::string> seeds = {
        Host::buildReply("021010", "10000001", "0000", {"10000001", "0001", "A1234567", "45184412", "000000001000",
                                                        "451844******1234", "ISSUER", "MERCHANT", "", "ISSUERDATA",
                                                        "0000000001", "", "", "", msg, "S", lines}),
        Host::buildReply("021011", "10000001", "5001", {"10000001", "", "", "", "", "", "", "", "", "10", "11", "12",
                                                        "13", "14", msg, "", lines}),
        Host::buildReply("021040", "10000001", "0000", {"10000001", "", "R1", "", "5000", "", "", "", "", "", "", "",
                                                        "", "", msg, "T", lines}),
        Host::buildReply("021090", "10000001", "0000", {"10000001", "", "MART", "ADDR", "TEL", "OWNER", "", "01",
                                                        std::string(128, '\x03'), "AGENCY" + rs + "TEL",
                                                        std::string(66, ' '), "", "", "", msg, "", ""}),
        Host::buildReply("021090", "10000001", "0000", {"10000001", "", "", "", "", "", "", "0101",
                                                        std::string(256, '\x1C')}),
        Host::buildReply("021091", "10000001", "0000", {"10000001", "", "", "", "", "", "", key, "01", key,
                                                        "02" + key, "", "", "", msg, "", ""}),
        Host::buildReply("0210B2", "10000001", "0000", {"10000001", "", "", "", "", "", "", "", "", "", "", "", "",
                                                        std::string(300, 'P'), msg, "S", lines}),
    };
    const char interesting[] = {'\x02', '\x03', '\x1C', '\x1E', '0', '9', ' ', 'x'};
    for (long i = 0; i < iterations; ++i) {
        std::string input = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            size_t at = rng() % input.size();
            switch (rng() % 6) {
            case 0: input[at] = static_cast<char>(rng()); break;
            case 1: input[at] = interesting[rng() % sizeof interesting]; break;
            case 2: input.resize(at); break;
            case 3: input.insert(at, 1 + rng() % 600, interesting[rng() % sizeof interesting]); break;
            case 4: input.erase(at, 1 + rng() % 8); break;
            case 5:   // the reply code of an approval
                if (input.size() > 36)
                    input.replace(32, 4, "0000");
                break;
            }
        }
        // The bytes live in a buffer of exactly their size, so a read past
        // the end is caught under AddressSanitizer.
        std::vector<uint8_t> exact(input.begin(), input.end());
        LLVMFuzzerTestOneInput(exact.data(), exact.size());
    }
    std::printf("van-fuzz-replay: %ld inputs (%ld approvals), no fault\n", iterations, g_vanFuzzApproved);
    return 0;
}
