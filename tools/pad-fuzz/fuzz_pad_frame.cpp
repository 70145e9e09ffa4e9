// Fuzz target: whatever bytes come from the pad, the reply parser and the log
// masking stay inside their buffers, and the parser's fields stay within
// their capacities.
#include "trovik/pad/pad_protocol.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Inputs the parser accepted (the replay driver reports it).
long g_padFuzzAccepted = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    trovik::PadReply reply;
    if (trovik::Parse_Pad_Reply(data, size, reply) == 1) {
        ++g_padFuzzAccepted;
        if (reply.headLength != 8 || reply.aLength > 16 || reply.bLength > 1024 || reply.cLength > 16 ||
            reply.dLength > 1024 || reply.eLength > 32 || reply.fLength > 16)
            std::abort();
    }
    std::string masked = trovik::Mask_Pad_Frame(data, size);
    if (masked.size() != size)
        std::abort();
    return 0;
}
