// The request table of the transaction exports: which handler family serves
// a request code, and where each layout holds what the log may show only
// masked (card fields, PIN fields, card and partner data).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trovik {

enum class RequestKind {
    None,
    Credit,
    Check,
    China,
    Point,
    Membership,
    Receipt,
    Start,
    Prepay,
    RoyaltyCredit,
    RoyaltyData,
    EmvCredit,       // only through trv_POS_EMV
    EmvCertificate,  // only through trv_POS_EMV
};

// How a part of a request text is shown in the log.
enum class MaskRule {
    Card,      // first six and last four digits of the number, "*" after "="
    Pin,       // "*" when it holds more than its two-character marker
    All,       // every character "*"
};

// A part of a request: from `at`, `width` characters (0: to the end of the
// request).  `lengthAt` > 0: the width is the four-digit count standing
// there (partner and prepaid data), the end of the request when it is not
// a number.
struct RequestPart {
    size_t at = 0;
    size_t width = 0;
    MaskRule rule = MaskRule::All;
    size_t lengthAt = 0;
};

// One row of the table: a six-character request code ("?" stands for any
// character at that place), its handler family and its masked parts.
struct RequestRow {
    std::string_view code;
    RequestKind kind;
    std::vector<RequestPart> masked;
};

// The rows in the order they are matched; the first match wins.
const std::vector<RequestRow>& Request_Table();

// The row of a request code (the first six characters of a request), or
// none.
const RequestRow* Request_Row(std::string_view code);
RequestKind Request_Kind(std::string_view code);

// The request as the log may show it.  A request whose code has no row shows
// only its code and terminal ID (characters 0-13); the rest is "*".
std::string Logged_Request(std::string_view request);

// A key-change request as the log may show it: the code, terminal ID and
// system name (characters 0-17); anything after them as "*".
std::string Logged_Key_Change_Request(std::string_view request);

// An output text as the log may show it: the card number a host returns in
// its field 6 (credit layouts at 73, points and membership layouts at 61)
// masked as a card number.
std::string Logged_Output(std::string_view output);

}  // namespace trovik
