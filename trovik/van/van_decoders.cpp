// The request decoders of the card kinds: credit and its points and China
// bank forms, cheque, points, membership, cash receipt with points, prepaid,
// points inquiry, partner data, EMV.
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/request_fields.h"
#include "trovik/van/van_decoders.h"

#include <optional>

namespace trovik {

using namespace request;

namespace {

const char kRsChar = char(kRS);

// Field 8 from a trimmed text: "00" (no PIN) becomes empty.
void pinField(VanRequestRecord& rec, std::string_view v) { rec.f8.set(v == "00" ? std::string_view() : v); }

// F1 is stored before it is checked, so a rejected request can still leave values in the record;
// use the record only when the decoder returns 1.
bool field1(std::string_view r, VanRequestRecord& rec) {
    std::string_view f1 = at(r, 6, 8);
    rec.f1.set(f1);
    return Is_Digits(f1);
}

// For amounts that must be present: a blank field, trimmed to nothing, fails here.
bool nonEmptyDigits(std::string_view v) { return !v.empty() && Is_Digits(v); }

// F9 += RS + text.
void appendRs(VanRequestRecord& rec, std::string_view text) {
    // The separator is written even when text is empty, so the second part keeps its place. F9
    // must already hold its first part.
    rec.f9.append(&kRsChar, 1);
    rec.f9.append(text.data(), text.size());
}

// n bytes from pos into F9: false when the text holds fewer or F9 cannot.
bool blockToF9(std::string_view r, size_t pos, size_t n, VanRequestRecord& rec) {
    // Testing n against the capacity first also keeps pos + n from overflowing. The block is
    // copied untrimmed, blanks included.
    if (n > decltype(rec.f9)::kCapacity || pos + n > r.size())
        return false;
    rec.f9.set(r.data() + pos, n);
    return true;
}

// A four-digit length (trimmed, digits, not 0); nothing when it is none.
std::optional<size_t> lengthField(std::string_view v) {
    // "12  " gives 12; blanks, "0000" and "1x" give nothing.
    v = trimmed(v);
    if (!nonEmptyDigits(v))
        return std::nullopt;
    int n = Field_To_Int(v.data(), 0, int(v.size()));
    return n > 0 ? std::optional<size_t>(size_t(n)) : std::nullopt;
}

}  // namespace

// The 133 characters required cover every fixed field up to the PIN at 114-131. Cancel takes F6
// and F7 from 94-113, otherwise they come from 70-93. Format errors in F1, F2 and F4 are reported
// before a failed card check, and that before a bad amount. For example, "000000001000" at 58
// becomes F5 with its zeros kept, and "00" at 114 leaves F8 empty.
int request::Decode_Credit_Fields(std::string_view r, const char* header36, VanRequestRecord& rec, bool cancel,
                                  bool withExtra) {
    if (r.size() < 133)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    // Has to follow startRecord, which resets the record and would wipe any option already put in
    // its header.
    Get_Sign_Option(r, rec.header);
    std::string_view tcode = at(r, 4, 2);
    std::string_view f2 = at(r, 14, 4), f3 = trimmed(at(r, 18, 38));
    std::string_view f4 = trimmed(at(r, 56, 2)), f5 = trimmed(at(r, 58, 12));
    if (!field1(r, rec) || !Is_Digits(f2) || !Is_Digits(f4))
        return Code(Rc::Invalid);
    if (!cardCheck(f3, "99"))
        return Code(Rc::Cipher);
    // Only codes ending in 13 and 16 may leave the amount blank.
    if (f5.empty() ? !(tcode == "13" || tcode == "16") : !Is_Digits(f5))
        return Code(Rc::Invalid);
    rec.f2.set(f2), rec.f3.set(f3), rec.f4.set(f4), rec.f5.set(f5);
    if (cancel) {
        std::string_view f7 = at(r, 106, 8);
        if (!Is_Digits(f7))
            return Code(Rc::Invalid);
        rec.f6.set(trimmed(at(r, 94, 12)));
        rec.f7.set(f7);
    } else {
        std::string_view f6 = trimmed(at(r, 70, 12)), f7 = trimmed(at(r, 82, 12));
        if (!Is_Digits(f6) || !Is_Digits(f7))
            return Code(Rc::Invalid);
        rec.f6.set(f6), rec.f7.set(f7);
    }
    pinField(rec, trimmed(at(r, 114, 18)));
    // Comes after F5 is set because the extra amount is appended to it: "Y" at 134 and "50" at 135
    // turn "1000" into "1000", RS, "50". A text that ends before 134 simply has no extra amount.
    if (withExtra && !extraAmount(r, 134, rec))
        return Code(Rc::Invalid);
    return 1;
}

int Decode_010010_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    int rc = Decode_Credit_Fields(r, header36, rec, at(r, 0, 4) == "0400", false);
    // Dropped even when decoding failed, so a PIN from the credit layout cannot stay in front of
    // the EMV data.
    rec.f8 = {};  // the EMV data is appended later
    return rc;
}

// The credit layout with a second card at 56-93, which moves the later fields up by 38. The second
// card goes to F9, and its check, unlike the first card's, cannot reject the request.
int Decode_020011_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 182)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    Get_Sign_Option(r, rec.header);
    std::string_view f2 = at(r, 14, 4), f3 = trimmed(at(r, 18, 38)), f9 = trimmed(at(r, 56, 38));
    std::string_view f4 = trimmed(at(r, 94, 2)), f5 = trimmed(at(r, 96, 12));
    if (!field1(r, rec) || !Is_Digits(f2) || !Is_Digits(f4) || !nonEmptyDigits(f5))
        return Code(Rc::Invalid);
    if (!cardCheck(f3, "99"))
        return Code(Rc::Cipher);
    secondCardCheck(f9);
    rec.f2.set(f2), rec.f3.set(f3), rec.f9.set(f9), rec.f4.set(f4), rec.f5.set(f5);
    // Any code not starting with "0200" takes the cancel fields, and F9 becomes second card, RS
    // and the text at 152.
    if (at(r, 0, 4) != "0200") {
        std::string_view f7 = at(r, 144, 8);
        if (!Is_Digits(f7))
            return Code(Rc::Invalid);
        rec.f6.set(trimmed(at(r, 132, 12)));
        rec.f7.set(f7);
        appendRs(rec, trimmed(at(r, 152, 12)));
    } else {
        std::string_view f6 = trimmed(at(r, 108, 12)), f7 = trimmed(at(r, 120, 12));
        if (!Is_Digits(f6) || !Is_Digits(f7))
            return Code(Rc::Invalid);
        rec.f6.set(f6), rec.f7.set(f7);
    }
    pinField(rec, trimmed(at(r, 164, 18)));
    if (at(r, 0, 6) == "020011" && !extraAmount(r, 183, rec))
        return Code(Rc::Invalid);
    return 1;
}

// Only F1 is taken; the rest of the text is neither checked nor copied.
int Decode_020013_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 18)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    return field1(r, rec) ? 1 : Code(Rc::Invalid);
}

// The 54 characters required end exactly with F7 at 46-53. F3 and F6 are copied without a digits
// check.
int Decode_020015_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 54)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    std::string_view f4 = at(r, 29, 2), f5 = trimmed(at(r, 31, 9)), f7 = at(r, 46, 8);
    if (!field1(r, rec) || !Is_Digits(f4) || !Is_Digits(f5) || !Is_Digits(f7))
        return Code(Rc::Invalid);
    rec.f3.set(trimmed(at(r, 14, 15)));
    rec.f4.set(f4), rec.f5.set(f5), rec.f6.set(trimmed(at(r, 40, 6))), rec.f7.set(f7);
    return 1;
}

// Same positions as the credit layout, but F4 may hold non-digits, the amount is mandatory for
// every code, and no sign option or extra amount is read.
int Decode_020017_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 132)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    std::string_view f2 = at(r, 14, 4), f3 = trimmed(at(r, 18, 38)), f5 = trimmed(at(r, 58, 12));
    if (!field1(r, rec) || !Is_Digits(f2) || !nonEmptyDigits(f5))
        return Code(Rc::Invalid);
    if (!cardCheck(f3, "99"))
        return Code(Rc::Cipher);
    rec.f2.set(f2), rec.f3.set(f3), rec.f4.set(trimmed(at(r, 56, 2))), rec.f5.set(f5);
    if (at(r, 0, 4) != "0200") {
        std::string_view f7 = at(r, 106, 8);
        if (!Is_Digits(f7))
            return Code(Rc::Invalid);
        rec.f6.set(trimmed(at(r, 94, 12))), rec.f7.set(f7);
    } else {
        std::string_view f6 = trimmed(at(r, 70, 12)), f7 = trimmed(at(r, 82, 12));
        if (!Is_Digits(f6) || !Is_Digits(f7))
            return Code(Rc::Invalid);
        rec.f6.set(f6), rec.f7.set(f7);
    }
    pinField(rec, trimmed(at(r, 114, 18)));
    return 1;
}

// The card goes to F9 here, leaving F3 for the flag at the end. With 101 characters the PIN at 89
// may be cut short; what is there is used. A blank F5 is accepted only for codes ending in 30.
int Decode_020030_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 101)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    std::string_view tcode = at(r, 4, 2);
    std::string_view f2 = at(r, 14, 4), f9 = trimmed(at(r, 18, 38)), f5 = trimmed(at(r, 56, 12));
    if (!field1(r, rec) || !Is_Digits(f2) || !Is_Digits(f5) || (f5.empty() && tcode != "30"))
        return Code(Rc::Invalid);
    secondCardCheck(f9);
    rec.f2.set(f2), rec.f9.set(f9), rec.f5.set(f5);
    std::string_view c68 = trimmed(at(r, 68, 1));
    if (tcode == "31")
        rec.f4.set(c68);
    else if (tcode == "32")
        rec.f6.set(c68);
    if (at(r, 0, 4) == "0420") {
        appendRs(rec, trimmed(at(r, 69, 12)));
        rec.f7.set(trimmed(at(r, 81, 8)));
    }
    pinField(rec, trimmed(at(r, 89, 18)));
    // The flag's place depends on the length: a text of 108 characters has it at 107, one of 114
    // at 113. When the place lies beyond the end, charAt gives a zero byte and F3 stays empty.
    char flag = charAt(r, r.size() > 108 ? 113 : 107);
    if (flag == 'Y' || flag == 'y')
        rec.f3.set("Y");
    return 1;
}

// With the 86 characters required, a cancel's F7 at 84-91 may be partial. A blank F5 passes only
// for codes ending in 33.
int Decode_020033_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 86)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    std::string_view f2 = at(r, 14, 4), f9 = trimmed(at(r, 18, 38)), f5 = trimmed(at(r, 56, 12));
    if (!field1(r, rec) || !Is_Digits(f2) || !Is_Digits(f5) || (f5.empty() && at(r, 4, 2) != "33"))
        return Code(Rc::Invalid);
    secondCardCheck(f9);
    rec.f2.set(f2), rec.f9.set(f9), rec.f5.set(f5), rec.f6.set(trimmed(at(r, 68, 4)));
    if (at(r, 0, 4) == "0420") {
        appendRs(rec, trimmed(at(r, 72, 12)));
        rec.f7.set(trimmed(at(r, 84, 8)));
    }
    return 1;
}

int Decode_020041_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    if (r.size() < 164)
        return Code(Rc::Invalid);
    startRecord(rec, header36);
    const bool cancel = at(r, 0, 4) == "0420";
    std::string_view f2 = at(r, 14, 4), f3 = trimmed(at(r, 18, 38)), f9 = trimmed(at(r, 56, 38));
    std::string_view f5 = trimmed(at(r, 95, 12)), f6 = trimmed(at(r, 107, 12)), f7 = trimmed(at(r, 119, 12));
    if (!field1(r, rec) || !Is_Digits(f2) || !nonEmptyDigits(f5) || !Is_Digits(f6) || !Is_Digits(f7))
        return Code(Rc::Invalid);
    if (!cardCheck(f3, "00"))
        return Code(Rc::Cipher);
    secondCardCheck(f9);
    char kind = charAt(r, 94);
    // F4 tells both kind and direction: a cancel sends "2" as "B" and anything else as "A", while
    // an approval turns anything but "1" or "2" into "1".
    if (cancel)
        kind = kind == '2' ? 'B' : 'A';
    else if (kind != '1' && kind != '2')
        kind = '1';
    rec.f2.set(f2), rec.f3.set(f3), rec.f9.set(f9), rec.f4.set(&kind, 1), rec.f5.set(f5);
    rec.f6.set(f6), rec.f7.set(f7);
    if (!cancel)
        return extraAmount(r, 164, rec) ? 1 : Code(Rc::Invalid);
    appendRs(rec, trimmed(at(r, 131, 12)));
    std::string_view c7 = trimmed(at(r, 143, 8)), c6 = trimmed(at(r, 151, 12)), f8 = trimmed(at(r, 163, 1));
    if (!Is_Digits(c7) || c6.empty() || !(f8 == "1" || f8 == "2" || f8 == "3"))
        return Code(Rc::Invalid);
    // Replaces the F6 and F7 set above from 107-130, which a cancel must still have as valid
    // digits. F8 is used by cancels alone.
    rec.f7.set(c7), rec.f6.set(c6), rec.f8.set(f8);
    return 1;
}

int Decode_050057_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    startRecord(rec, header36);
    std::string_view digits = at(r, 14, 4);
    if (!field1(r, rec) || digits.size() != 4 || !Is_Digits(digits))
        return Code(Rc::Invalid);
    // The count stays in front of the data in F8: "0010" needs a text of at least 28 characters
    // and gives an F8 of 14. "0000" is accepted and sends just the four digits.
    size_t n = size_t(Field_To_Int(digits.data(), 0, 4));
    // The four digits and n data bytes, all of them or nothing.
    if (18 + n > r.size() || 4 + n > decltype(rec.f8)::kCapacity)
        return Code(Rc::Invalid);
    rec.f2.set("1"), rec.f3.set("1");
    rec.f8.set(r.data() + 14, 4 + n);
    return 1;
}

// F3 and F4 are constants for this inquiry; the text at 18-55 goes to F9 without a card check.
int Decode_Orvel_Inq_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    startRecord(rec, header36);
    std::string_view f2 = at(r, 14, 4);
    if (!field1(r, rec) || !Is_Digits(f2))
        return Code(Rc::Invalid);
    rec.f2.set(f2), rec.f3.set("B"), rec.f4.set("Y"), rec.f9.set(trimmed(at(r, 18, 38)));
    return 1;
}

int Decode_Royalty_Data_Msg(std::string_view r, const char* header36, VanRequestRecord& rec) {
    startRecord(rec, header36);
    if (!field1(r, rec))
        return Code(Rc::Invalid);
    // The sixth character picks the layout: "5" and "6" have the length at 15 and data from 19,
    // the others at 76 and 80. The length is tested first, so a missing one gives PartnerBlock
    // even if other fields are bad too. "0005" at 15 copies characters 19-23.
    const char form = charAt(r, 5);
    if (form == '5' || form == '6') {
        const auto n = lengthField(at(r, 15, 4));
        if (!n)
            return Code(Rc::PartnerBlock);
        std::string_view f4 = trimmed(at(r, 14, 1));
        if (f4 != "1" && f4 != "2")
            return Code(Rc::Invalid);
        rec.f4.set(f4);
        return blockToF9(r, 19, *n, rec) ? 1 : Code(Rc::PartnerBlock);
    }
    const auto n = lengthField(at(r, 76, 4));
    if (!n)
        return Code(Rc::PartnerBlock);
    std::string_view f3 = trimmed(at(r, 18, 38)), f6 = trimmed(at(r, 56, 12)), f7 = trimmed(at(r, 68, 8));
    if (!Is_Digits(f6) || !Is_Digits(f7))
        return Code(Rc::Invalid);
    if (!cardCheck(f3, "99"))
        return Code(Rc::Cipher);
    rec.f3.set(f3), rec.f6.set(f6), rec.f7.set(f7);
    return blockToF9(r, 80, *n, rec) ? 1 : Code(Rc::PartnerBlock);
}

// Does not reset the record, so the credit fields must be decoded first; F5 in particular has to
// be there for the extra amount. The flag follows the block directly: with a length of 20 it
// stands at 163 and its amount at 164-175.
int Decode_Partners_Data(std::string_view r, VanRequestRecord& rec) {
    const auto n = lengthField(at(r, 139, 4));
    if (!n || !blockToF9(r, 143, *n, rec))
        return Code(Rc::PartnerBlock);
    return extraAmount(r, 143 + *n, rec) ? 1 : Code(Rc::Invalid);
}

int Decode_010078_Msg(std::string_view r, const uint8_t* emv, size_t count, const char* header36,
                      VanRequestRecord& rec) {
    startRecord(rec, header36);
    std::string_view f7 = at(r, 38, 8);
    if (!field1(r, rec) || !Is_Digits(f7))
        return Code(Rc::Invalid);
    rec.f5.set(trimmed(at(r, 14, 12))), rec.f6.set(trimmed(at(r, 26, 12))), rec.f7.set(f7);
    // The first eight bytes become F8 as text without trailing blanks, the rest go to F9
    // unchanged: a count of 20 gives F9 12 bytes. With 8 or fewer, F9 stays empty.
    const size_t head = count < 8 ? count : 8;
    rec.f8.set(trimmed(std::string_view(reinterpret_cast<const char*>(emv), head)));
    if (count > 8 && !rec.f9.set(emv + 8, count - 8))
        return Code(Rc::DataTooLong);
    return 1;
}

}  // namespace trovik
