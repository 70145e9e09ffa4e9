// The stand-in VAN library.  Answers without a host, by fixed rules:
//
//   terminal number blank                         -36
//   developer code blank                          -38
//   download with a blank or all-zero business no  -28
//   card text / identity empty (or only "=")       -2
//   amount empty or 0                              -6
//   cancel or telephone call without the approval
//     number / date                                -7 / -8
//   card or identity digits beginning with 9999   -1000 (refused, code 8001)
//   amount whose absolute value ends in 444        -1 (no reply from the host)
//   anything else                                  0, approved
//
// An approval number is eight digits derived from the call's card and
// amount (a telephone call keeps the number it was given); the approval
// date is today as yymmdd, or VAN_STANDIN_DATE when set.  Every output is
// filled to exactly its width (values cut, blanks after).
//
// The journal (VAN_STANDIN_JOURNAL, else van-standin.journal beside the
// library) gets one line per call: the function, the result and every input
// in brackets, in order; card numbers and identities show only their first
// six and last four digits (a shorter one a quarter at each end), a
// validity only as "****".
#include "payments/fdik_abi.h"

#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Args = std::vector<char*>;

// Cuts blanks only from both ends, so tabs and line breaks stay. A null pointer and an all-blank
// text both come back empty, which lets the checks treat a missing and a blank input alike.
std::string trim(const char* s) {
    std::string t = s ? s : "";
    size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
}

// Masks the part before the first "=", or the whole text when there is none. The result has as
// many characters before the "=" as the input.
std::string maskCard(const std::string& text) {
    const size_t eq = text.find('=');
    std::string digits = text.substr(0, eq);
    const size_t n = digits.size();
    // With 16 digits the loop stars positions 6 to 11. With 10 digits, 10 / 4 = 2 stay at each end
    // and 6 are starred. Below 4 digits the quarter is 0, so nothing stays readable.
    const size_t keepHead = n >= 16 ? 6 : n / 4, keepTail = n >= 16 ? 4 : n / 4;
    for (size_t i = keepHead; i + keepTail < n; ++i)
        digits[i] = '*';
    if (eq == std::string::npos)
        return digits;
    // The stars after "=" are four whatever the length of the text there, so the journal does not
    // show that length. With nothing after "=" there are no stars.
    return digits + "=" + std::string(text.size() - eq - 1 > 0 ? 4 : 0, '*');
}

std::string journalPath() {
    if (const char* env = std::getenv("VAN_STANDIN_JOURNAL"); env && *env)
        return env;
    Dl_info info{};
    // Looking up the address of a function in this library yields the file it was loaded from. A
    // library at /opt/van/x.so thus gives /opt/van/van-standin.journal. A name without a slash
    // gives the current directory.
    if (dladdr(reinterpret_cast<void*>(&journalPath), &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        const size_t slash = p.rfind('/');
        return (slash == std::string::npos ? std::string(".") : p.substr(0, slash)) + "/van-standin.journal";
    }
    // Reached only when the lookup gives no file name; the path is then relative to the working
    // directory of the process.
    return "van-standin.journal";
}

// Opens, appends and closes on each call, so a line is handed over before the function returns to
// its caller. If the file cannot be opened the line is dropped and the call's result stays as it
// was.
void journal(const char* fn, int rc, const Args& in, int cardIndex) {
    std::string line = std::string(fn) + " rc=" + std::to_string(rc) + " args=";
    // Inputs are written untrimmed, so the brackets show their padding. A cardIndex of -1 matches
    // no position, and nothing is masked. Each input must be a terminated string here.
    for (size_t i = 0; i < in.size(); ++i)
        line += "[" + (int(i) == cardIndex ? maskCard(in[i]) : std::string(in[i])) + "]";
    line += "\n";
    if (FILE* f = std::fopen(journalPath().c_str(), "a")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

// Writes exactly width bytes and no terminating zero, so out needs room for width bytes and its
// reader must go by the width. "0000" in a width of 10 becomes four zeros and six blanks. The cut
// counts bytes, so a longer Korean text could be split inside a two-byte character.
void fill(char* out, int width, const std::string& value) {
    const size_t n = std::min(value.size(), size_t(width));
    std::memcpy(out, value.data(), n);
    std::memset(out + n, ' ', size_t(width) - n);
}

std::string today() {
    // Only the length of the variable is tested. A value that is not six characters long is
    // ignored and the local date of the machine is used.
    if (const char* env = std::getenv("VAN_STANDIN_DATE"); env && std::strlen(env) == 6)
        return env;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[8];
    std::strftime(b, sizeof b, "%y%m%d", &tm);
    return b;
}

// Depends on nothing but its two texts, so a test can repeat a call and get the same number. Two
// sales with the same card text and amount therefore share one number, even on different days.
std::string approvalNumber(const std::string& card, const std::string& amount) {
    unsigned long long h = 1469598103934665603ULL;
    // The "|" keeps the pairs "12", "3" and "1", "23" apart. The cast keeps bytes above 127 from
    // being sign-extended, which would make the result depend on the platform's char. The unsigned
    // product wraps around on overflow, as the language defines.
    for (char c : card + "|" + amount)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    char b[16];
    // The remainder is below 100000000 and the format pads it with zeros, so 1234 becomes
    // "00001234" and the number has eight digits every time.
    std::snprintf(b, sizeof b, "%08llu", h % 100000000ULL);
    return b;
}

bool amountEndsIn444(const std::string& amount) {
    // Drops one leading minus so that a negative amount follows the same rule: "-1444" and "1444"
    // both match, while "44" is too short.
    std::string a = amount[0] == '-' ? amount.substr(1) : amount;
    return a.size() >= 3 && a.compare(a.size() - 3, 3, "444") == 0;
}

// The shared checks; 0 when the call may be answered.
int check(const Args& in, int cardIndex, int amountIndex, int numberIndex, int dateIndex) {
    // The order of the tests decides the code when several inputs are wrong, so moving one changes
    // what callers see. Positions 0 and 2 are the terminal number and developer code in every
    // list; an index of -1 switches the test of that input off.
    if (trim(in[0]).empty())
        return -36;
    if (trim(in[2]).empty())
        return -38;
    if (cardIndex >= 0) {
        const std::string c = trim(in[size_t(cardIndex)]);
        if (c.empty() || c == "=")
            return -2;
    }
    if (amountIndex >= 0) {
        const std::string a = trim(in[size_t(amountIndex)]);
        if (a.empty() || a == "0" || a == "-0")
            return -6;
        // This comes before the number and date tests and before the refusal, so a card beginning
        // with 9999 with the amount 1444 gives -1, not -1000.
        if (amountEndsIn444(a))
            return -1;
    }
    if (numberIndex >= 0 && trim(in[size_t(numberIndex)]).empty())
        return -7;
    if (dateIndex >= 0 && trim(in[size_t(dateIndex)]).empty())
        return -8;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It stands last, so a refusal means that the other inputs passed.
    if (cardIndex >= 0 && trim(in[size_t(cardIndex)]).rfind("9999", 0) == 0)
        return -1000;
    return 0;
}

// Cash outputs: flag, code, number, date, business no, message, notice.
int cash(const char* fn, const Args& in, const Args& out, bool cancel) {
    // The cancel call has one more input ahead of the card, which moves card and amount up by one.
    // Only the cancel call has its number and date tested.
    const int cardIndex = cancel ? 5 : 4, amountIndex = cancel ? 8 : 7;
    int rc = check(in, cardIndex, amountIndex, cancel ? 11 : -1, cancel ? 12 : -1);
    // Runs parallel to values below: entry i is the width of output i. A change to one list needs
    // the same change in the other.
    const int widths[] = {10, 10, 20, 10, 20, 40, 120};
    const bool ok = rc == 0;
    // Outputs are filled on failure too. Any nonzero result, input errors included, gives code
    // 8001 with blank number and date, while the first flag stays "Y". A cancel gets a number
    // derived from its own card and amount; the number passed in is only checked for being
    // present.
    const std::string values[] = {
        "Y", ok ? "0000" : "8001",
        ok ? approvalNumber(trim(in[size_t(cardIndex)]), trim(in[size_t(amountIndex)])) : "", ok ? today() : "",
        "1234567890",
        // Korean code page: "정상승인 현금영수증 발급완료" / "거래거절"
        ok ? "\xC1\xA4\xBB\xF3\xBD\xC2\xC0\xCE \xC7\xF6\xB1\xDD\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xDF\xB1\xDE\xBF\xCF\xB7\xE1"
           : "\xB0\xC5\xB7\xA1\xB0\xC5\xC0\xFD",
        // "국세청 홈택스에서 현금영수증 발급내역을 확인하실 수 있습니다"
        ok ? "\xB1\xB9\xBC\xBC\xC3\xBB \xC8\xA8\xC5\xC3\xBD\xBA\xBF\xA1\xBC\xAD \xC7\xF6\xB1\xDD\xBF\xB5\xBC\xF6\xC1\xF5 "
             "\xB9\xDF\xB1\xDE\xB3\xBB\xBF\xAA\xC0\xBB \xC8\xAE\xC0\xCE\xC7\xCF\xBD\xC7 \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9"
           : ""};
    for (int i = 0; i < 7; ++i)
        fill(out[size_t(i)], widths[i], values[i]);
    // Runs after the outputs are filled, so the inputs are recorded as they stand at that moment.
    journal(fn, rc, in, cardIndex);
    return rc;
}

// Credit outputs after the optional first block (see the ABI header).
int credit(const char* fn, const Args& in, const Args& out, int cardIndex, int amountIndex, int numberIndex,
           int dateIndex, bool block, bool cancelWidths, bool checkFlag) {
    // The caller passes the positions because the credit calls place these inputs differently.
    // cardIndex and amountIndex must be real positions here, since the number below is derived
    // from them even when the check fails.
    int rc = check(in, cardIndex, amountIndex, numberIndex, dateIndex);
    const bool ok = rc == 0;
    size_t o = 0;
    // Taking this output moves the rest up by one. The 21 common values then start at position 1,
    // otherwise at 0.
    if (block)
        fill(out[o++], 1600, "");
    // Having both number and date but no block singles out the telephone calls, which return the
    // trimmed number they were given. The card cancel also has both, but its block sends it to the
    // derived number. A failed call computes a number too, but its output is left blank.
    const std::string number = numberIndex >= 0 && dateIndex >= 0 && !block ? trim(in[size_t(numberIndex)])
                                                                          : approvalNumber(trim(in[size_t(cardIndex)]),
                                                                                           trim(in[size_t(amountIndex)]));
    struct V {
        int width;
        std::string value;
    };
    // The order here is the order of the output parameters, so an entry added, dropped or moved
    // shifts what each later buffer receives. cancelWidths narrows two of them, the date from 20
    // to 10 and a later blank field from 30 to 10.
    const std::vector<V> values = {
        {10, "Y"},
        {10, ok ? "0000" : "8001"},
        {20, ok ? number : ""},
        {cancelWidths ? 10 : 20, ok ? today() : ""},
        {20, "0012345678"},
        {10, "N"},
        {20, ""},
        // "정상승인" / "거래거절 한도초과"
        {40, ok ? "\xC1\xA4\xBB\xF3\xBD\xC2\xC0\xCE" : "\xB0\xC5\xB7\xA1\xB0\xC5\xC0\xFD \xC7\xD1\xB5\xB5\xC3\xCA\xB0\xFA"},
        {40, ok ? "\xBD\xBA\xC5\xC4\xB5\xE5\xC0\xCE\xC4\xAB\xB5\xE5" : ""},   // "스탠드인카드"
        {10, "01"},
        {10, ok ? "\xC5\xD7\xBD\xBA\xC6\xAE\xB9\xDF\xB1\xDE" : ""},           // "테스트발급"
        {10, "02"},
        {10, ok ? "\xC5\xD7\xBD\xBA\xC6\xAE\xB8\xC5\xC0\xD4" : ""},           // "테스트매입"
        {10, "0"},
        {30, ""},
        {cancelWidths ? 10 : 30, ""},
        {20, ok ? "\xC8\xAB\xB1\xE6\xB5\xBF" : ""},                           // "홍길동"
        {10, "0"},
        {10, "0"},
        {10, "0"},
        // "시험 승인입니다 실제 대금은 청구되지 않으며 매입 대상이 아닙니다"
        {120, ok ? "\xBD\xC3\xC7\xE8 \xBD\xC2\xC0\xCE\xC0\xD4\xB4\xCF\xB4\xD9 \xBD\xC7\xC1\xA6 \xB4\xEB\xB1\xDD\xC0\xBA "
                   "\xC3\xBB\xB1\xB8\xB5\xC7\xC1\xF6 \xBE\xCA\xC0\xB8\xB8\xE7 \xB8\xC5\xC0\xD4 \xB4\xEB\xBB\xF3\xC0\xCC "
                   "\xBE\xC6\xB4\xD5\xB4\xCF\xB4\xD9"
                 : ""},
    };
    // With the block and the final flag this makes 1 + 21 + 1 = 23 outputs, and 21 without them.
    // The output list handed in must have at least that many entries.
    for (const V& v : values)
        fill(out[o++], v.width, v.value);
    if (checkFlag)
        fill(out[o++], 10, "N");
    journal(fn, rc, in, cardIndex);
    return rc;
}

// Copies the pointers, not the texts: filling an entry of the list writes straight into the
// caller's buffer.
Args take(std::initializer_list<char*> list) { return Args(list); }

}  // namespace

// C linkage keeps the names unmangled, so they can be looked up by their plain name. The
// visibility attribute keeps them exported even when the library is built with hidden symbols.
#define VAN_EXPORT extern "C" __attribute__((visibility("default")))

VAN_EXPORT int FDIK_POSDownload(fdik_s a0, fdik_s a1, fdik_s a2, fdik_s a3, fdik_s a4, fdik_s a5, fdik_s o0,
                                fdik_s o1, fdik_s o2, fdik_s o3, fdik_s o4, fdik_s o5, fdik_s o6, fdik_s o7,
                                fdik_s o8) {
    const Args in = take({a0, a1, a2, a3, a4, a5});
    // All four indexes are off, so only the terminal number and developer code are tested here.
    int rc = check(in, -1, -1, -1, -1);
    const std::string biz = trim(a4);
    // Tested only after the shared check has passed, so -36 and -38 win over -28. Finding no
    // character other than "0" means the number is all zeros.
    if (rc == 0 && (biz.empty() || biz.find_first_not_of('0') == std::string::npos))
        rc = -28;
    const bool ok = rc == 0;
    fill(o0, 10, "Y");
    fill(o1, 10, ok ? "0000" : "8001");
    fill(o2, 40, ok ? "\xC1\xA4\xBB\xF3\xBD\xC2\xC0\xCE" : "");   // "정상승인"
    fill(o3, 20, ok ? "STANDIN-0001" : "");
    fill(o4, 20, ok ? "\xC8\xAB\xB1\xE6\xB5\xBF" : "");          // "홍길동"
    fill(o5, 30, ok ? "\xBD\xBA\xC5\xC4\xB5\xE5\xC0\xCE \xB0\xA1\xB8\xCD\xC1\xA1" : "");   // "스탠드인 가맹점"
    fill(o6, 50, "");
    fill(o7, 20, ok ? "02-123-4567" : "");
    fill(o8, 20, "");
    // This call has no card input, so -1 leaves every input unmasked in the journal.
    journal("FDIK_POSDownload", rc, in, -1);
    return rc;
}

VAN_EXPORT int FDIK_CashReceiptAuth(fdik_s a0, fdik_s a1, fdik_s a2, fdik_s a3, fdik_s a4, fdik_s a5, fdik_s a6,
                                    fdik_s a7, fdik_s a8, fdik_s a9, fdik_s o0, fdik_s o1, fdik_s o2, fdik_s o3,
                                    fdik_s o4, fdik_s o5, fdik_s o6) {
    return cash("FDIK_CashReceiptAuth", take({a0, a1, a2, a3, a4, a5, a6, a7, a8, a9}),
                take({o0, o1, o2, o3, o4, o5, o6}), false);
}

// The inputs at 11 and 12 are the approval number and date that cash() requires when its last
// argument is true.
VAN_EXPORT int FDIK_CashReceiptCancelEx(fdik_s a0, fdik_s a1, fdik_s a2, fdik_s a3, fdik_s a4, fdik_s a5,
                                        fdik_s a6, fdik_s a7, fdik_s a8, fdik_s a9, fdik_s a10, fdik_s a11,
                                        fdik_s a12, fdik_s a13, fdik_s o0, fdik_s o1, fdik_s o2, fdik_s o3,
                                        fdik_s o4, fdik_s o5, fdik_s o6) {
    return cash("FDIK_CashReceiptCancelEx", take({a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13}),
                take({o0, o1, o2, o3, o4, o5, o6}), true);
}

VAN_EXPORT int FDIK_CreditAuth_SimpleEx(fdik_s a0, fdik_s a1, fdik_s a2, fdik_s a3, fdik_s a4, fdik_s a5,
                                        fdik_s a6, fdik_s a7, fdik_s a8, fdik_s a9, fdik_s a10, fdik_s a11,
                                        fdik_s a12, fdik_s a13, fdik_s o0, fdik_s o1, fdik_s o2, fdik_s o3,
                                        fdik_s o4, fdik_s o5, fdik_s o6, fdik_s o7, fdik_s o8, fdik_s o9,
                                        fdik_s o10, fdik_s o11, fdik_s o12, fdik_s o13, fdik_s o14, fdik_s o15,
                                        fdik_s o16, fdik_s o17, fdik_s o18, fdik_s o19, fdik_s o20, fdik_s o21,
                                        fdik_s o22) {
    // Card at 4 and amount at 7. The -1 pair means there is no earlier approval to name. The three
    // flags ask for the leading block, the wide date field and the trailing flag, which fills all
    // of o0 to o22.
    return credit("FDIK_CreditAuth_SimpleEx", take({a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13}),
                  take({o0, o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15, o16, o17, o18, o19,
                        o20, o21, o22}),
                  4, 7, -1, -1, true, false, true);
}

VAN_EXPORT int FDIK_CreditCancel_SimpleEx(fdik_s a0, fdik_s a1, fdik_s a2, fdik_s a3, fdik_s a4, fdik_s a5,
                                          fdik_s a6, fdik_s a7, fdik_s a8, fdik_s a9, fdik_s a10, fdik_s a11,
                                          fdik_s a12, fdik_s a13, fdik_s a14, fdik_s a15, fdik_s a16, fdik_s o0,
                                          fdik_s o1, fdik_s o2, fdik_s o3, fdik_s o4, fdik_s o5, fdik_s o6,
                                          fdik_s o7, fdik_s o8, fdik_s o9, fdik_s o10, fdik_s o11, fdik_s o12,
                                          fdik_s o13, fdik_s o14, fdik_s o15, fdik_s o16, fdik_s o17, fdik_s o18,
                                          fdik_s o19, fdik_s o20, fdik_s o21, fdik_s o22) {
    // Card and amount sit one place later than in the approval, and 11 and 12 hold the number and
    // date to cancel. The block and trailing flag are kept, but the narrow widths apply.
    return credit("FDIK_CreditCancel_SimpleEx",
                  take({a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16}),
                  take({o0, o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15, o16, o17, o18, o19,
                        o20, o21, o22}),
                  5, 8, 11, 12, true, true, true);
}

// Shared by both telephone calls: 12 inputs, then 21 outputs. TEL_IN and TEL_OUT pick the
// parameters up by name, so the three macros must change together.
#define TEL_PARAMS                                                                                                 \
    fdik_s a0, fdik_s a1, fdik_s a2, fdik_s a3, fdik_s a4, fdik_s a5, fdik_s a6, fdik_s a7, fdik_s a8, fdik_s a9,  \
        fdik_s a10, fdik_s a11, fdik_s o0, fdik_s o1, fdik_s o2, fdik_s o3, fdik_s o4, fdik_s o5, fdik_s o6,       \
        fdik_s o7, fdik_s o8, fdik_s o9, fdik_s o10, fdik_s o11, fdik_s o12, fdik_s o13, fdik_s o14, fdik_s o15,   \
        fdik_s o16, fdik_s o17, fdik_s o18, fdik_s o19, fdik_s o20
#define TEL_IN take({a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11})
#define TEL_OUT take({o0, o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15, o16, o17, o18, o19, o20})

VAN_EXPORT int FDIK_CreditTelAuth_Simple(TEL_PARAMS) {
    // Number and date at 10 and 11 are required even for an approval, since the reply repeats that
    // number. The reply carries a fresh date from today(), not the one passed in.
    return credit("FDIK_CreditTelAuth_Simple", TEL_IN, TEL_OUT, 4, 7, 10, 11, false, true, false);
}

VAN_EXPORT int FDIK_CreditTelCancel_Simple(TEL_PARAMS) {
    // Differs from the telephone approval only in the name written to the journal; the checks and
    // outputs are the same.
    return credit("FDIK_CreditTelCancel_Simple", TEL_IN, TEL_OUT, 4, 7, 10, 11, false, true, false);
}

// Every function has exactly the prototype the desk calls it through.
static_assert(std::is_same_v<decltype(&FDIK_POSDownload), FDIK_POSDownload_fn>);
// The parameters are all of type fdik_s, so these tests catch a wrong count or return type at
// compile time, but not two parameters in the wrong order.
static_assert(std::is_same_v<decltype(&FDIK_CashReceiptAuth), FDIK_CashReceiptAuth_fn>);
static_assert(std::is_same_v<decltype(&FDIK_CashReceiptCancelEx), FDIK_CashReceiptCancelEx_fn>);
static_assert(std::is_same_v<decltype(&FDIK_CreditAuth_SimpleEx), FDIK_CreditAuth_SimpleEx_fn>);
static_assert(std::is_same_v<decltype(&FDIK_CreditCancel_SimpleEx), FDIK_CreditCancel_SimpleEx_fn>);
// Both telephone calls are held to one pointer type, so neither can gain or lose a parameter
// alone.
static_assert(std::is_same_v<decltype(&FDIK_CreditTelAuth_Simple), FDIK_CreditTel_fn>);
static_assert(std::is_same_v<decltype(&FDIK_CreditTelCancel_Simple), FDIK_CreditTel_fn>);
