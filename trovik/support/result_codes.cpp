/*
 * Expands the header's list of codes into a constant table and finds a code's description by
 * searching it from the front.
 */
#include "trovik/support/result_codes.h"

namespace trovik {

namespace {
constexpr ResultCodeEntry kTable[] = {
#define TROVIK_RC_ENTRY(name, constant, text) {constant, text},
    TROVIK_RESULT_CODES(TROVIK_RC_ENTRY)
#undef TROVIK_RC_ENTRY
};
}  // namespace

std::span<const ResultCodeEntry> Result_Code_Table() { return kTable; }

std::string_view Result_Code_Text(int code) {
    for (const ResultCodeEntry& e : kTable)
        if (e.code == code)
            return e.text;
    return {};
}

}  // namespace trovik
