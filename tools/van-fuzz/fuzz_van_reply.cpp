// Fuzz target: whatever bytes come from the VAN host, the reply split, the
// output texts, the key exchange completion, the reversal record and the
// dump masking stay inside their buffers, and every field stays within its
// capacity.
#include "trovik/settings/settings.h"
#include "trovik/van/van_message.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// Inputs whose header named an approval (the replay driver reports it).
long g_vanFuzzApproved = 0;

namespace {
template <size_t N>
void check(const trovik::VanField<N>& f) {
    if (f.length < 0 || size_t(f.length) > N)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace trovik;
    auto rec = std::make_unique<VanReplyRecord>();
    SecretSpans spans;
    Split_Reply(data, size, *rec, &spans);
    check(rec->f1), check(rec->f2), check(rec->f3), check(rec->f4), check(rec->f5), check(rec->f6);
    check(rec->f7), check(rec->f8), check(rec->f9), check(rec->f10), check(rec->f11), check(rec->f12);
    check(rec->f13), check(rec->f14), check(rec->f15), check(rec->f16), check(rec->f17);
    if (rec->approved())
        ++g_vanFuzzApproved;
    for (const auto& [off, n] : spans)
        if (off + n > size)
            std::abort();
    static char out[kVanFrameSize + 64];
    static uint8_t issuer[kVanFrameSize];
    char issuerLen[16];
    std::memset(out + kVanFrameSize, 0x5A, 64);
    const std::span<char> frameOut(out, kVanFrameSize);  // the canary after it stays untouched
    Encode_Credit_Msg("000000001000", frameOut, *rec);
    Encode_Credit_Point_Msg("000000001000", frameOut, *rec);
    Encode_EMV_Credit_Msg("000000001000", frameOut, *rec, issuer, issuerLen);
    Encode_Point_Msg("000000001000", frameOut, *rec);
    Encode_Membership_Msg("000000001000", frameOut, *rec);
    Encode_Receipt_Msg("000000001000", frameOut, *rec);
    Encode_Receipt_Point_Msg("000000001000", frameOut, *rec);
    Encode_Check_Msg(frameOut, *rec);
    Encode_Prepay_Msg(frameOut, *rec);
    Encode_EMV_TcIssuer_Msg(frameOut, *rec);
    Encode_Royalty_Data_Msg(frameOut, *rec);
    Append_Partners_Data(frameOut, *rec);
    std::string merchant;
    Encode_021090_Msg(frameOut, merchant, *rec, "TEST");
    Encode_KeyChange_Failure(frameOut, *rec);
    for (int i = 0; i < 64; ++i)
        if (uint8_t(out[kVanFrameSize + i]) != 0x5A)
            std::abort();
    if (!merchant.empty() && merchant.size() != 210)
        std::abort();
    if (Build_Incomplete_Record(*rec).size() != kReversalSize)
        std::abort();
    Library_Settings().signPort = 0;
    char session[17] = "2024010110000001";
    Encode_021091_Msg("  XXX", *rec, session);
    std::string masked = Masked_Copy(data, size, Reply_Secret_Spans(data, size), false);
    if (masked.size() != size)
        std::abort();
    return 0;
}
