// Reading the fields of a point-of-sale request text, shared by the request
// decoders.  Positions count from 0; a part beyond the text's end is empty.
#pragma once

#include "trovik/security/card_security.h"
#include "trovik/settings/settings.h"
#include "trovik/support/fields.h"
#include "trovik/van/van_message.h"

#include <algorithm>
#include <string_view>

namespace trovik::request {

// Positions of the request text; a part beyond its end is empty.
inline std::string_view at(std::string_view r, size_t from, size_t width) {
    return from >= r.size() ? std::string_view() : r.substr(from, width);
}
inline char charAt(std::string_view r, size_t pos) { return pos < r.size() ? r[pos] : '\0'; }

inline std::string_view trimmed(std::string_view v) {
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    return v;
}

// text (at most width bytes) at header position pos (after the 4 reserved).
inline void put(HeaderText header36, size_t pos, std::string_view text, size_t width) {
    const size_t n = std::min({text.size(), width, kHeaderTextSize - std::min(kHeaderTextSize, 4 + pos)});
    if (n)  // an empty part has no data pointer to copy from
        std::memcpy(header36.data() + 4 + pos, text.data(), n);
}

inline void startRecord(VanRequestRecord& rec, const char* header36) {
    rec = VanRequestRecord{};
    std::memcpy(rec.header, header36, kHeaderTextSize);
}

inline bool cardCheck(std::string_view field, std::string_view mode) {
    return !Library_Settings().posSecurityFlag || Check_Card_Security(field, mode) >= 0;
}

// Field 5 + RS + the extra amount, when the flag is "Y".  false for an
// extra amount that is not digits.
inline bool extraAmount(std::string_view r, size_t flagPos, VanRequestRecord& rec) {
    if (trimmed(at(r, flagPos, 1)) != "Y")
        return true;
    std::string_view value = trimmed(at(r, flagPos + 1, 12));
    if (value.empty())
        return true;
    if (!Is_Digits(value))
        return false;
    const char rs = char(kRS);
    rec.f5.append(&rs, 1);
    rec.f5.append(value.data(), value.size());
    rec.header[4 + 26] = '4';
    return true;
}

inline void secondCardCheck(std::string_view field) {
    if (Library_Settings().posSecurityFlag)
        Check_Second_Card_Security(field, "99");
}

}  // namespace trovik::request

namespace trovik::request {

// The credit request's fields (steps 1-9 of the credit decoder), the cancel
// branch chosen by the caller; the extra amount (flag 134) when asked for.
int Decode_Credit_Fields(std::string_view r, const char* header36, VanRequestRecord& rec, bool cancel,
                         bool withExtra);

}  // namespace trovik::request
