/*
 * Looks up a request code in one table and blanks card, PIN and partner data in texts meant for
 * the log. A row serves both Request_Kind, which takes the handler family, and Logged_Request,
 * which copies the request and runs the row's parts through maskPart. The positions repeat those
 * the request decoders read, so a layout change has to be made in both places. Key-change requests
 * and output texts have no rows and are masked at fixed positions.
 */
#include "trovik/van/request_kinds.h"

#include "trovik/support/log.h"

#include <algorithm>

namespace trovik {

namespace {

using R = MaskRule;

// The card field of most layouts (characters 18-55) and the PIN field of the
// credit layout (114-131).
const RequestPart kCard{18, 38, R::Card};
const RequestPart kCreditPin{114, 18, R::Pin};

// Exact codes must stay ahead of the "?" patterns. 020031, for instance, fits the points row and
// also "0200?1"; below the pattern it would be taken for RoyaltyCredit and masked by the wrong
// layout.
std::vector<RequestRow> makeTable() {
    const std::vector<RequestPart> credit{kCard, kCreditPin};
    const std::vector<RequestPart> creditWithPoints{kCard, {56, 38, R::Card}, {164, 18, R::Pin}};
    const std::vector<RequestPart> points{kCard, {89, 18, R::Pin}};
    const std::vector<RequestPart> receiptWithPoints{kCard, {56, 38, R::Card}};
    const std::vector<RequestPart> partnerCredit{kCard, kCreditPin, {143, 0, R::All, 139}};
    const std::vector<RequestPart> partnerData{kCard, {80, 0, R::All, 76}};
    const std::vector<RequestPart> partnerDataShort{{19, 0, R::All, 15}};
    const std::vector<RequestPart> prepaid{{18, 0, R::All, 14}};
    std::vector<RequestRow> t;
    for (std::string_view c : {"020010", "042010"})
        t.push_back({c, RequestKind::Credit, credit});
    for (std::string_view c : {"020011", "042011"})
        t.push_back({c, RequestKind::Credit, creditWithPoints});
    for (std::string_view c : {"020012", "042012"})
        t.push_back({c, RequestKind::Credit, credit});
    t.push_back({"020013", RequestKind::Credit, {}});
    t.push_back({"020015", RequestKind::Check, {{14, 15, R::Card}}});
    t.push_back({"020016", RequestKind::Credit, credit});
    for (std::string_view c : {"020017", "042017"})
        t.push_back({c, RequestKind::China, credit});
    for (std::string_view c : {"020030", "020031", "042031", "020032", "042032"})
        t.push_back({c, RequestKind::Point, points});
    for (std::string_view c : {"020033", "020034", "042034"})
        t.push_back({c, RequestKind::Membership, {kCard}});
    for (std::string_view c : {"020040", "042040"})
        t.push_back({c, RequestKind::Receipt, {kCard}});
    for (std::string_view c : {"020041", "042041"})
        t.push_back({c, RequestKind::Receipt, receiptWithPoints});
    t.push_back({"020090", RequestKind::Start, {}});
    for (std::string_view c : {"050057", "050058", "050059"})
        t.push_back({c, RequestKind::Prepay, prepaid});
    for (std::string_view c : {"0200?1", "0420?1"})
        t.push_back({c, RequestKind::RoyaltyCredit, partnerCredit});
    for (std::string_view c : {"0200?2", "0200?3", "0200?4", "0420E2"})
        t.push_back({c, RequestKind::RoyaltyData, partnerData});
    for (std::string_view c : {"0200?5", "0200?6"})
        t.push_back({c, RequestKind::RoyaltyData, partnerDataShort});
    for (std::string_view c : {"010010", "040010"})
        t.push_back({c, RequestKind::EmvCredit, credit});
    t.push_back({"010078", RequestKind::EmvCertificate, {}});
    return t;
}

// The wildcard works only in the pattern and the lengths must agree, so a request cut off before
// its sixth character finds no row.
bool matches(std::string_view pattern, std::string_view code) {
    if (code.size() != pattern.size())
        return false;
    for (size_t i = 0; i < code.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != code[i])
            return false;
    return true;
}

// The count of a data part: the four characters at `at` (trailing blanks
// left out) as a number, or none.
bool countAt(std::string_view r, size_t at, size_t& count) {
    if (at >= r.size())
        return false;
    std::string_view digits = r.substr(at, 4);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    if (digits.empty())
        return false;
    // Four digits at most keep this at 9999 or less, so it cannot overflow; count is left alone
    // unless the whole field is a number.
    size_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + size_t(c - '0');
    }
    count = n;
    return true;
}

// A width of 0, whether from the table, an unreadable count or a count of 0, runs to the end, so a
// bad length shows less rather than more. With "0020" at 139, partner data at 143 is masked
// through 162; with "00x0" it is masked to the last character.
void maskPart(std::string& copy, std::string_view original, const RequestPart& p) {
    if (p.at >= copy.size())
        return;
    size_t width = p.width;
    if (p.lengthAt > 0 && !countAt(original, p.lengthAt, width))
        width = 0;
    const size_t end = width == 0 ? copy.size() : std::min(copy.size(), p.at + width);
    switch (p.rule) {
    case MaskRule::Card: {
        // A "=" outside the field, or none at all, makes the whole field the number. If a field at
        // 18 holds a letter, sixteen digits and "=", the "=" is at 35: 18-34 are masked as a
        // number, 36-55 completely.
        const size_t eq = copy.find('=', p.at);
        const size_t numberEnd = eq < end ? eq : end;
        Mask_Card_Bytes(copy, p.at, numberEnd - p.at);
        if (numberEnd < end)
            Mask_Bytes(copy, numberEnd + 1, end - numberEnd - 1);
        break;
    }
    case MaskRule::Pin: {
        std::string_view pin = std::string_view(copy).substr(p.at, end - p.at);
        const size_t used = pin.find_last_not_of(' ');
        // A bare marker such as "00" stays readable; one more character masks the full width,
        // trailing blanks included, so the PIN's length does not show.
        if (used != std::string_view::npos && used + 1 > 2)
            Mask_Bytes(copy, p.at, end - p.at);
        break;
    }
    case MaskRule::All: Mask_Bytes(copy, p.at, end - p.at); break;
    }
}

}  // namespace

const std::vector<RequestRow>& Request_Table() {
    // Built on the first call and not changed afterwards, so the row pointers Request_Row hands
    // out stay valid.
    static const std::vector<RequestRow> table = makeTable();
    return table;
}

const RequestRow* Request_Row(std::string_view code) {
    for (const RequestRow& row : Request_Table())
        if (matches(row.code, code))
            return &row;
    return nullptr;
}

RequestKind Request_Kind(std::string_view code) {
    const RequestRow* row = Request_Row(code);
    return row ? row->kind : RequestKind::None;
}

std::string Logged_Request(std::string_view request) {
    std::string copy(request);
    const RequestRow* row = Request_Row(request.substr(0, std::min<size_t>(6, request.size())));
    if (!row) {
        // The count reaches past the end of the text, so this relies on Mask_Bytes stopping there.
        Mask_Bytes(copy, 14, copy.size());
        return copy;
    }
    for (const RequestPart& part : row->masked)
        maskPart(copy, request, part);
    return copy;
}

std::string Logged_Key_Change_Request(std::string_view request) {
    std::string copy(request);
    Mask_Bytes(copy, 18, copy.size());
    return copy;
}

std::string Logged_Output(std::string_view output) {
    std::string copy(output);
    if (copy.size() < 6)
        return copy;
    // Characters 4-5 pick the layout; a code in neither group leaves the position at 0 and the
    // text unmasked.
    const std::string_view code = std::string_view(copy).substr(4, 2);
    const bool letter = code[0] >= 'A' && code[0] <= 'Z';
    size_t at = 0;
    if (code == "30" || code == "31" || code == "32" || code == "33" || code == "34")
        at = 61;  // points and membership layouts
    else if (code == "10" || code == "11" || code == "12" || code == "13" || code == "16" || code == "17" ||
             (letter && code[1] == '1'))
        at = 73;  // credit layouts, partner credit and EMV credit
    if (at > 0)
        Mask_Card_Bytes(copy, at, 19);
    return copy;
}

}  // namespace trovik
