// The VAN messages without a host: request decoders and headers, the reply
// split with its binary blocks, the output texts, fields over their
// capacities, the key exchange completion with the session key it was sent,
// and the masking of frame dumps.
#include "tools/van-sim/van_sim.h"
#include "trovik/security/crypto.h"
#include "trovik/settings/settings.h"
#include "trovik/support/fields.h"
#include "trovik/support/module.h"
#include "trovik/van/van_decoders.h"
#include "trovik/van/van_flows.h"
#include "trovik/van/van_message.h"

#include <QTemporaryDir>
#include <QTest>

using namespace trovik;

namespace {
// FS separates the fields of a frame; RS separates the parts inside one field.
const char FS = 0x1C, RS = 0x1E;

// The terminal is fixed at 10000001. The first entry of fields becomes F1, so entry 14 is F15, and
// code "0000" makes the reply an approval.
std::string reply(const std::string& typeCode, const std::string& code, const std::vector<std::string>& fields) {
    return vansim::Host::buildReply(typeCode, "10000001", code, fields);
}

// Gives each frame a new record, so no field of an earlier reply can show through. It calls the
// splitter directly, without the link's checks of length and CRC, which lets tests pass frames the
// link would refuse.
std::unique_ptr<VanReplyRecord> split(const std::string& frame) {
    auto rec = std::make_unique<VanReplyRecord>();
    Split_Reply(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), *rec, nullptr);
    return rec;
}

// A request: the code and terminal, then text placed at positions.
std::string requestText(const std::string& code, size_t length, std::initializer_list<std::pair<size_t, std::string>> parts) {
    // Code and terminal fill positions 0 to 13, so parts start at 14. Each part must end within
    // length: a longer text would make the request grow and spoil the rows that test a length
    // limit, and a position past the end throws.
    std::string r = code + "10000001";
    r.resize(length, ' ');
    for (const auto& [pos, text] : parts)
        r.replace(pos, text.size(), text);
    return r;
}

// Turns the field number of a data row into the record's text. Rows that expect a refusal carry 0,
// which has no field.
std::string fieldOf(const VanRequestRecord& rec, int n) {
    switch (n) {
    case 3: return std::string(rec.f3.text());
    case 4: return std::string(rec.f4.text());
    case 5: return std::string(rec.f5.text());
    case 6: return std::string(rec.f6.text());
    case 7: return std::string(rec.f7.text());
    case 8: return std::string(rec.f8.text());
    case 9: return std::string(rec.f9.text());
    default: return {};
    }
}

// Builds the credit layout: card at 18, "00" at 56, amount at 58, two more numbers at 70 and 82,
// approval number at 94, date at 106 and "00" at 114, padded to 133. The amount must be 12
// characters, blanks included, or the positions behind it no longer hold.
std::string credit133(const std::string& code, const std::string& amount) {
    std::string r = code + "10000001" + "0000";
    std::string card = "A4518441234567890=2512";
    card.resize(38, ' ');
    r += card + "00" + amount + "000000000091" + "000000000000";
    r.resize(94, ' ');
    r += "CANCELAPPRNO" + std::string("20240101");
    r.resize(114, ' ');
    r += "00";
    r.resize(133, ' ');
    return r;
}
}  // namespace

class TestVanMessages : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Runs once before all tests. The module folder goes to a temporary directory, and the
    // settings start from their defaults instead of whatever the process held.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        Set_Module_Folder(dir_.path().toStdString());
        Library_Settings() = Settings{};
        Library_Settings().posSecurityFlag = 0;
    }

    // The rows fix three rules: 133 characters are the minimum, a blank amount is refused for
    // 020010 but not for 020016, and the kind decides where F6 and F7 come from.
    void creditDecoder_data() {
        QTest::addColumn<std::string>("request");
        QTest::addColumn<int>("rc");
        QTest::addColumn<std::string>("f5");
        QTest::addColumn<std::string>("f6");
        QTest::addColumn<std::string>("f7");
        std::string ok = credit133("020010", "000000001000");
        QTest::newRow("133 characters") << ok << 1 << std::string("000000001000") << std::string("000000000091") << std::string("000000000000");
        QTest::newRow("132 characters") << ok.substr(0, 132) << -1 << std::string("") << std::string("") << std::string("");
        QTest::newRow("020010 blank amount") << credit133("020010", std::string(12, ' ')) << -1 << std::string("") << std::string("") << std::string("");
        QTest::newRow("020016 blank amount") << credit133("020016", std::string(12, ' ')) << 1 << std::string("") << std::string("000000000091")
                                             << std::string("000000000000");
        // The request text is the same as in the first row apart from the code, yet F6 and F7 now
        // come from 94 and 106 instead of 70 and 82.
        QTest::newRow("042010 cancel fields") << credit133("042010", "000000001000") << 1 << std::string("000000001000")
                                              << std::string("CANCELAPPRNO") << std::string("20240101");
        QTest::newRow("020012 cancel fields") << credit133("020012", "000000001000") << 1 << std::string("000000001000")
                                              << std::string("CANCELAPPRNO") << std::string("20240101");
    }
    void creditDecoder() {
        QFETCH(std::string, request);
        QFETCH(int, rc);
        QFETCH(std::string, f5);
        QFETCH(std::string, f6);
        QFETCH(std::string, f7);
        char header[kHeaderTextSize + 1];
        Make_Van_Header(request, header);
        auto rec = std::make_unique<VanRequestRecord>();
        QCOMPARE(Decode_020010_Msg(request, header, *rec), rc);
        // After a refusal only the code counts; the fields are not compared.
        if (rc < 0)
            return;
        QCOMPARE(std::string(rec->f5.text()), f5);
        QCOMPARE(std::string(rec->f6.text()), f6);
        QCOMPARE(std::string(rec->f7.text()), f7);
        QVERIFY(rec->f8.empty());  // "00" becomes empty
    }

    // Each row names one field to check after decoding, chosen to show the rule in the row's name.
    // Refused rows use field 0 and an empty value.
    void kindDecoders_data() {
        QTest::addColumn<std::string>("request");
        QTest::addColumn<int>("rc");
        QTest::addColumn<int>("field");
        QTest::addColumn<std::string>("value");
        using S = std::string;
        const S digits12 = "000000001000";
        QTest::newRow("points, flag at 107") << requestText("020031", 108, {{14, "0000"}, {56, digits12}, {68, "7"}, {107, "Y"}}) << 1 << 3 << S("Y");
        // At 114 characters the flag is read from 113, which is blank here. The Y at 107, which
        // the 108 character row takes as the flag, must therefore not reach F3.
        QTest::newRow("points, long: flag at 113") << requestText("020031", 114, {{14, "0000"}, {56, digits12}, {107, "Y"}}) << 1 << 3 << S();
        QTest::newRow("points 31: char 68 into F4") << requestText("020031", 101, {{14, "0000"}, {56, digits12}, {68, "7"}}) << 1 << 4 << S("7");
        // Kinds 30 and 31 differ on a blank amount: 30 passes with an empty F5, while 31 is
        // refused in the next row.
        QTest::newRow("points 30: amount may be empty") << requestText("020030", 101, {{14, "0000"}}) << 1 << 5 << S();
        QTest::newRow("points 31: amount needed") << requestText("020031", 101, {{14, "0000"}}) << -1 << 0 << S();
        // F9 joins the text at 18 and the text at 69 with RS, their padding removed. The literal
        // is split in two because the A of APPROVAL is a hex digit and would otherwise be read as
        // part of the \x escape.
        QTest::newRow("points cancel: F9 with RS") << requestText("042032", 101, {{14, "0000"}, {18, "CARD"}, {56, digits12}, {69, "APPROVAL"}}) << 1 << 9 << S("CARD\x1E" "APPROVAL");
        QTest::newRow("membership 33") << requestText("020033", 86, {{14, "0000"}, {68, "AB"}}) << 1 << 6 << S("AB");
        QTest::newRow("cheque") << requestText("020015", 54, {{14, "@1234567890"}, {29, "12"}, {31, "123456789"}, {46, "20240101"}}) << 1 << 3 << S("@1234567890");
        QTest::newRow("cheque, date not digits") << requestText("020015", 54, {{29, "12"}, {46, "2024-1-1"}}) << -1 << 0 << S();
        QTest::newRow("cash receipt points cancel") << requestText("042041", 164, {{14, "0000"}, {94, "2"}, {95, digits12}, {143, "20240101"}, {151, "APPROVALNO"}, {163, "2"}}) << 1 << 6 << S("APPROVALNO");
        // Kind 9 at position 94 is not passed on; F4 comes out as "1".
        QTest::newRow("cash receipt points, kind 9") << requestText("020041", 164, {{14, "0000"}, {94, "9"}, {95, digits12}}) << 1 << 4 << S("1");
        // The four digits at 14 give the size of the data at 18, and F8 keeps both: "0004DATA".
        // The next row announces 4 characters but holds only 3, and is refused.
        QTest::newRow("prepaid") << requestText("050057", 22, {{14, "0004"}, {18, "DATA"}}) << 1 << 8 << S("0004DATA");
        QTest::newRow("prepaid, data short") << requestText("050057", 21, {{14, "0004"}, {18, "DAT"}}) << -1 << 0 << S();
        // The first form has its length digits at 76 and data at 80: "0003" takes XYZ. The second
        // form, 0200B5, has a kind at 14, the length at 15 and the data at 19.
        QTest::newRow("partner data, first form") << requestText("0200B2", 83, {{56, "000000000001"}, {68, "20240101"}, {76, "0003"}, {80, "XYZ"}}) << 1 << 9 << S("XYZ");
        // A length of zero has its own code, -5, apart from the general refusal of -1.
        QTest::newRow("partner data, length 0") << requestText("0200B2", 83, {{76, "0000"}}) << -5 << 0 << S();
        QTest::newRow("partner data, second form") << requestText("0200B5", 21, {{14, "1"}, {15, "0002"}, {19, "PQ"}}) << 1 << 9 << S("PQ");
        QTest::newRow("partner data, second form, kind 3") << requestText("0200B5", 21, {{14, "3"}, {15, "0002"}, {19, "PQ"}}) << -1 << 0 << S();
        QTest::newRow("China bank cancel") << requestText("042017", 132, {{14, "0000"}, {58, digits12}, {94, "APPROVAL"}, {106, "20240101"}}) << 1 << 7 << S("20240101");
        QTest::newRow("credit with points") << requestText("020011", 182, {{14, "0000"}, {94, "00"}, {96, digits12}, {108, "000000000091"}, {120, "000000000000"}, {164, "00"}}) << 1 << 8 << S();
        // The code begins with 0400 rather than 0420, yet the date at 106 must still land in F7 as
        // it does for a cancel.
        QTest::newRow("EMV cancel branch by 0400") << requestText("040010", 133, {{14, "0000"}, {58, digits12}, {106, "20240101"}, {114, "99"}}) << 1 << 7 << S("20240101");
    }
    void kindDecoders() {
        QFETCH(std::string, request);
        QFETCH(int, rc);
        QFETCH(int, field);
        QFETCH(std::string, value);
        char header[kHeaderTextSize + 1];
        Make_Van_Header(request, header);
        auto rec = std::make_unique<VanRequestRecord>();
        const std::string code = request.substr(0, 6);
        using Decoder = int (*)(std::string_view, const char*, VanRequestRecord&);
        // Picks the decoder mostly by the last two characters of the code, so request and cancel
        // of one kind share it: 020041 and 042041 both reach Decode_020041_Msg. Codes that match
        // nothing fall through to Decode_010010_Msg, as 040010 does, so a row of a new kind needs
        // its own branch here.
        Decoder d = code.substr(4) == "30" || code.substr(4) == "31" || code.substr(4) == "32" ? Decode_020030_Msg
                  : code.substr(4) == "33" ? Decode_020033_Msg
                  : code == "020015" ? Decode_020015_Msg
                  : code.substr(4) == "41" ? Decode_020041_Msg
                  : code == "050057" ? Decode_050057_Msg
                  : code[4] == 'B' ? Decode_Royalty_Data_Msg
                  : code.substr(4) == "17" ? Decode_020017_Msg
                  : code.substr(4) == "11" ? Decode_020011_Msg
                  : Decode_010010_Msg;
        QCOMPARE(d(request, header, *rec), rc);
        if (rc == 1)
            QCOMPARE(fieldOf(*rec, field), value);
    }

    void chequeKeyedCardField() {
        // A keyed number of the cheque code: kind letter "K" and 16 bytes.
        std::string r = requestText("020015", 54, {{14, "@1234567890"}, {29, "12"}, {31, "123456789"}, {46, "20240101"}});
        char header[kHeaderTextSize + 1];
        Make_Van_Header(r, header);
        auto rec = std::make_unique<VanRequestRecord>();
        QCOMPARE(Decode_020015_Msg(r, header, *rec), 1);
        VanFrame frame;
        QVERIFY(Decode_Request_Msg(frame, *rec) > 0);
        const std::string bytes(frame.bytes.begin(), frame.bytes.end());
        // The sum is 47: K stands there, the cipher bytes fill 48 to 63 and FS follows at 64. The
        // place is counted, not searched for, because cipher bytes can take any value, FS
        // included.
        size_t f3 = 36 + 1 + 8 + 1 + 1;  // header, FS, field 1, FS, empty field 2, FS
        QCOMPARE(bytes[f3], 'K');
        QCOMPARE(bytes[f3 + 17], FS);
    }

    // Checks the header text from offset 4 on, past the four length positions, so the expected
    // strings begin with the message code.
    void headerKinds() {
        char h[kHeaderTextSize + 1];
        Make_Van_Header("0200K1" + std::string("10000001"), h);
        // The 0200K1 of the request appears in the header as 0200B1, and K5 follows the terminal
        // number. The last four places stay blank, as this request carries no options.
        QCOMPARE(std::string(h + 4, 31), std::string("0200B1QX4MPOS010000001K5PA0    "));
        Make_Van_Header_Fixed("020090" + std::string("10000001"), h);
        // The fixed variant has S at place 25, where the header above has A.
        QCOMPARE(std::string(h + 4 + 25, 2), std::string("S0"));
        // The options lie behind the 133 characters of the credit layout: the digit 4 at position
        // 133 and F at 147.
        std::string withOption = credit133("020010", "000000001000") + "4" + std::string(13, ' ') + "F";
        Make_Van_Header(withOption, h);
        QCOMPARE(Get_Sign_Option(withOption, h), 4);
        // These are the last four of the 31 characters, the ones left blank in the first header of
        // this test.
        QCOMPARE(std::string(h + 4 + 27, 4), std::string("AYYF"));
    }

    void cashReceiptCancelKind3() {
        // The layout is 38 blanks at 18 for the card, kind 3 at 56, the amount at 57, the approval
        // number at 93, the date at 105 and a closing 1 at 113.
        std::string r = std::string("042040") + "10000001" + "0000" + std::string(38, ' ') + "3" + "000000001000";
        r.resize(93, ' ');
        r += "APPROVALNO12" + std::string("20240101") + "1";
        char header[kHeaderTextSize + 1];
        Make_Van_Header(r, header);
        auto rec = std::make_unique<VanRequestRecord>();
        QCOMPARE(Decode_020040_Msg(r, header, *rec), 1);
        // The card positions are blank, so F3 cannot come from the request: for this kind the
        // decoder puts in a fixed keyed number, and F4 becomes E.
        QCOMPARE(std::string(rec->f3.text()), std::string("@0100001234"));
        QCOMPARE(std::string(rec->f4.text()), std::string("E"));
        VanFrame frame;
        QVERIFY(Decode_Request_Msg(frame, *rec) > 0);
        // Kind letter "K", 32 cipher bytes, then FS.
        const std::string bytes(frame.bytes.begin(), frame.bytes.end());
        // F2 holds "0000", and the pattern of FS, four digits and FS is 6 bytes long, so adding 6
        // gives the start of F3. The search meets F2 before any cipher bytes.
        size_t f3 = bytes.find(FS + std::string("0000") + FS) + 6;
        // F3 has 11 characters here, as in the cheque test, but takes 32 cipher bytes instead of
        // 16; the field width depends on the kind of request.
        QCOMPARE(bytes[f3], 'K');
        QCOMPARE(bytes[f3 + 33], FS);
    }

    void replyFieldsAndLines() {
        const std::string lines = std::string("HEAD") + RS + "FIRST" + RS + "SECOND";
        // The message goes into F15, the flag into F16 and the lines into F17.
        auto rec = split(reply("021010", "0000", {"10000001", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                  std::string("0000") + RS + "  TWELVE  CHARS", "T", lines}));
        QCOMPARE(std::string(rec->typeCode()), std::string("021010"));
        // The message is the part of F15 after RS. Leading blanks go, the double blank inside
        // becomes one, and the 12 characters left are padded to 48.
        QCOMPARE(Get_Reply_Message(*rec), std::string("TWELVE CHARS") + std::string(36, ' '));
        // The first part, HEAD, is dropped. What follows becomes lines of 32 characters, and the
        // result is filled up to four lines, 128 in all.
        QCOMPARE(Get_Reply_Lines(*rec), std::string("FIRST").append(27, ' ') + std::string("SECOND").append(26, ' ') +
                                            std::string(64, ' '));
        rec = split(reply("021010", "0000", {"10000001", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                             "", std::string(1, RS) + "FIRST" + RS + RS + "SECOND"}));
        // Empty parts between separators are not counted. That makes FIRST the leading part, which
        // is dropped, and SECOND the first line.
        QCOMPARE(Get_Reply_Lines(*rec), std::string("SECOND").append(26, ' ') + std::string(96, ' '));
        // Fewer than 17 FS: the rest empty, field 17 empty, lines blank.
        std::string shortFrame = std::string(1, 0x02) + "0000021010QX4MPOS01000000145PA00000" + FS + "10000001" +
                                 FS + "0000" + char(0x03) + "XXXX";
        // This frame has false length digits and XXXX for a CRC, and the split still reads it: it
        // relies on its caller for both checks.
        rec = split(shortFrame);
        QCOMPARE(std::string(rec->f1.text()), std::string("10000001"));
        // The "0000" after the second FS is not closed by another FS, and F2 is expected to be
        // empty.
        QVERIFY(rec->f2.empty() && rec->f17.empty());
        QCOMPARE(Get_Reply_Lines(*rec), std::string(128, ' '));
    }

    // The result is 2 for an approval with flag T or S and 1 for the other rows, including a
    // refusal that carries S.
    void creditResult_data() {
        QTest::addColumn<std::string>("code");
        QTest::addColumn<std::string>("flag");
        QTest::addColumn<int>("rc");
        QTest::addColumn<int>("length");
        QTest::newRow("approved T") << std::string("0000") << std::string("T") << 2 << 304;
        QTest::newRow("approved S") << std::string("0000") << std::string("S") << 2 << 304;
        QTest::newRow("approved N") << std::string("0000") << std::string("N") << 1 << 304;
        // An empty flag ends the C string at 175. With a flag the text goes on with that one
        // character and 128 characters of lines: 175 + 1 + 128 = 304.
        QTest::newRow("approved, no flag") << std::string("0000") << std::string("") << 1 << 175;
        QTest::newRow("refused S") << std::string("5001") << std::string("S") << 1 << 304;
    }
    void creditResult() {
        QFETCH(std::string, code);
        QFETCH(std::string, flag);
        QFETCH(int, rc);
        QFETCH(int, length);
        auto rec = split(reply("021010", code, {"10000001", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                std::string("0000") + RS + "MESSAGE", flag, ""}));
        char out[kVanFrameSize];
        QCOMPARE(Encode_Credit_Msg("000000001000", out, *rec), rc);
        QCOMPARE(int(std::strlen(out)), length);
        // The 48 characters of message stand at 127, directly before the flag at 175. They are
        // filled for a refusal and blank for an approval.
        QCOMPARE(std::string(out + 127, 7), code == "0000" ? std::string(7, ' ') : std::string("MESSAGE"));
    }

    void refusedPartnerData() {
        auto rec = split(reply("0210B2", "5001", {"10000001"}));
        char out[kVanFrameSize];
        Encode_Royalty_Data_Msg(out, *rec);
        // These digits lie behind the NUL at 175, so they are read by offset; reading out as a C
        // string would miss them.
        QCOMPARE(std::string(out + 176, 4), std::string("0000"));
        QCOMPARE(int(std::strlen(out)), 175);  // no flag: the text ends at the flag
    }

    // Every output encoder refuses an out shorter than its text: -1, an
    // empty text, and not a byte written past the span.
    void shortOutputRefused_data() {
        QTest::addColumn<int>("which");
        // The order of the names must match the case numbers in shortOutputRefused, since the
        // index is what the row hands over.
        const char* names[] = {"credit", "credit points", "EMV credit", "points", "membership", "receipt",
                               "receipt points", "cheque", "prepaid", "EMV issuer script", "partner data",
                               "terminal start", "key change failure", "key change"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    void shortOutputRefused() {
        QFETCH(int, which);
        // The reply is an approval, so the -1 below cannot come from its reply code, and its key
        // fields are filled for the key change encoders.
        auto rec = split(reply("021091", "0000", {"10000001", "", "", "", "", "", "", std::string(16, 'K'), "07",
                                                  std::string(16, 'P'), "00" + std::string(16, 'S')}));
        QVERIFY(rec->approved());
        char buffer[80];
        std::memset(buffer, 0x5A, sizeof buffer);
        // The span covers the first half of the buffer; the other 40 bytes keep 0x5A, the letter
        // Z, and show any write past the end.
        const std::span<char> out(buffer, 40);  // every layout is longer
        std::string merchant;
        uint8_t issuer[8];
        char issuerLen[8] = "x";
        const std::string_view amount = "000000001000";
        // Starting at 0 makes a row without a matching case fail the comparison with -1.
        int rc = 0;
        switch (which) {
        case 0: rc = Encode_Credit_Msg(amount, out, *rec); break;
        case 1: rc = Encode_Credit_Point_Msg(amount, out, *rec); break;
        case 2: rc = Encode_EMV_Credit_Msg(amount, out, *rec, issuer, issuerLen); break;
        case 3: rc = Encode_Point_Msg(amount, out, *rec); break;
        case 4: rc = Encode_Membership_Msg(amount, out, *rec); break;
        case 5: rc = Encode_Receipt_Msg(amount, out, *rec); break;
        case 6: rc = Encode_Receipt_Point_Msg(amount, out, *rec); break;
        case 7: rc = Encode_Check_Msg(out, *rec); break;
        // Prepaid and issuer script get spans shorter than 40, 20 and 18 characters, for their own
        // layouts.
        case 8: rc = Encode_Prepay_Msg(std::span(buffer, 20), *rec); break;
        case 9: rc = Encode_EMV_TcIssuer_Msg(std::span(buffer, 18), *rec); break;
        case 10: rc = Encode_Royalty_Data_Msg(out, *rec); break;
        case 11: rc = Encode_021090_Msg(out, merchant, *rec, "TEST"); break;
        case 12: rc = Encode_KeyChange_Failure(out, *rec); break;
        case 13: rc = Encode_KeyChange_Msg(0, "  XXX", out, *rec); break;
        }
        QCOMPARE(rc, -1);
        QCOMPARE(buffer[0], '\0');
        QCOMPARE(std::string(buffer + 40, 40), std::string(40, 'Z'));
        // A refusal must also leave the issuer length as it was.
        QCOMPARE(std::string(issuerLen), std::string("x"));
    }

    void shortIssuerAndPartnerOutputRefused() {
        auto rec = split(reply("021010", "0000", {"10000001", "", "", "", "", "", "", "", "", std::string(20, 'I'),
                                                  "", "", "", std::string(30, 'P')}));
        QCOMPARE(rec->f10.length, 20);
        char out[kVanFrameSize];
        uint8_t issuer[24];
        std::memset(issuer, 0x5A, sizeof issuer);
        char issuerLen[8] = "x";
        // The issuer data is 20 bytes, so a span of 19 is one short. The whole call is refused:
        // out is emptied, and neither issuer nor its length is touched.
        QCOMPARE(Encode_EMV_Credit_Msg("000000001000", out, *rec, std::span(issuer, 19), issuerLen), -1);
        QCOMPARE(out[0], '\0');
        QCOMPARE(int(issuer[0]), 0x5A);
        QCOMPARE(std::string(issuerLen), std::string("x"));
        QCOMPARE(Encode_EMV_Credit_Msg("000000001000", out, *rec, std::span(issuer, 20), issuerLen), 1);
        QCOMPARE(std::string(reinterpret_cast<const char*>(issuer), 20), std::string(20, 'I'));
        // With exactly 20 bytes of room the call succeeds, and the byte behind them must stay
        // unchanged.
        QCOMPARE(int(issuer[20]), 0x5A);
        QCOMPARE(std::string(issuerLen), std::string("20"));
        // The partner data after a credit text: 4 length digits and 30 bytes.
        QCOMPARE(Encode_Credit_Msg("000000001000", out, *rec), 1);
        const size_t text = std::strlen(out);
        // Four digits, 30 bytes and the closing NUL need 35 more places. With 34 the call is
        // refused and the existing text is kept, unlike the encoders, which empty out on refusal.
        QCOMPARE(Append_Partners_Data(std::span(out, text + 34), *rec), -1);
        QCOMPARE(std::strlen(out), text);
        QCOMPARE(Append_Partners_Data(std::span(out, text + 35), *rec), 1);
        QCOMPARE(std::string(out + text), "0030" + std::string(30, 'P'));
        // A text without its NUL inside the span is refused as well.
        QCOMPARE(Append_Partners_Data(std::span(out, text), *rec), -1);
    }

    void merchantBlock() {
        auto rec = split(reply("021090", "0000", {"10000001", "", "MART", "ADDR", "TEL", "OWNER", "", "01",
                                                  std::string(128, 'M'), "AGENCYTEL", "HOSTS"}));
        // F9 is a binary block of 128 bytes and must come through whole, with F10 and F11 still
        // found behind it.
        QCOMPARE(rec->f9.length, 128);
        char out[kVanFrameSize];
        std::string merchant;
        Encode_021090_Msg(out, merchant, *rec, "TEST");
        // The merchant text has fixed columns: 40 blanks from 90 to 129, then the agency number
        // padded to 14 from 130 to 143, 210 characters in all.
        QCOMPARE(merchant.size(), size_t(210));
        QCOMPARE(merchant.substr(90, 40), std::string(40, ' '));
        QCOMPARE(merchant.substr(130, 14), std::string("AGENCYTEL").append(5, ' '));
        // The text is code, terminal, "0000", the four characters passed in, and 48 blanks for the
        // message this reply does not have.
        QCOMPARE(std::string(out), "021090100000010000TEST" + std::string(48, ' '));
    }

    void hostileFieldsAreCut() {
        // Every field far over its capacity: each is cut, the approval stands.
        std::vector<std::string> fields(17, std::string(3000, '7'));
        // Entry 15 is F16, the flag. It is kept short so that the approval can still give 2 below.
        fields[15] = "S";
        std::string frame = reply("021010", "0000", fields);
        auto rec = split(frame);
        QCOMPARE(rec->f1.length, 8);
        QCOMPARE(rec->f8.length, 32);
        // The lengths are the capacities of the record, not the 3000 characters received: 8 for
        // F1, 32 for F8 and 512 for F17.
        QCOMPARE(rec->f17.length, 512);
        char out[kVanFrameSize];
        QCOMPARE(Encode_Credit_Msg("000000001000", out, *rec), 2);
        QCOMPARE(int(std::strlen(out)), 304);
        // A start reply cut inside its binary blocks.
        for (const char* type : {"021090", "021091"}) {
            std::string r = reply(type, "0000", {"10000001", "", "", "", "", "", "", "01"});
            // The cuts begin just behind the 36 byte header and move on by 3, so frames end at
            // many places, within fields and between them. The stored lengths must stay within
            // capacity each time.
            for (size_t cut = 40; cut < r.size(); cut += 3) {
                auto part = split(r.substr(0, cut));
                QVERIFY(part->f9.length <= 256 && part->f8.length <= 32);
            }
        }
        // The record has a fixed size, even when it is built from fields that were cut.
        QCOMPARE(Build_Incomplete_Record(*rec).size(), kReversalSize);
    }

    // The session key is the date of the request followed by the terminal number, 16 characters. A
    // date long past makes the test fail if the decoder builds the key from today's date instead
    // of using the one passed in.
    void keyExchangeUsesTheSentSessionKey() {
        // The 021091 keys are deciphered under the key the 020091 carried,
        // even when the day has changed since.
        const std::string session = "19991231" + std::string("10000001");
        const std::string cardKey = "CARD-KEY-16BYTES", pinKey = "PIN-KEY-16-BYTES";
        // Takes its argument by value, enciphers that copy in place and returns it, so cardKey and
        // pinKey keep their plain text for the comparisons below.
        auto enc = [&](std::string k) {
            Seed_Ecb(std::span(reinterpret_cast<uint8_t*>(k.data()), 16), 16, 16,
                     std::span<const uint8_t, 16>(reinterpret_cast<const uint8_t*>(session.data()), 16), 1);
            return k;
        };
        // F8 holds the card key, F9 the index of the PIN key, F10 the PIN key, and F11 two digits
        // followed by the sign key.
        auto rec = split(reply("021091", "0000", {"10000001", "", "", "", "", "", "", enc(cardKey), "07", enc(pinKey),
                                                  "02" + enc("SIGN-KEY-16BYTES")}));
        Library_Settings().signPort = 0;
        QCOMPARE(Encode_021091_Msg("  XXX", *rec, session.c_str()), 1);
        QCOMPARE(std::string(reinterpret_cast<char*>(Library_Settings().cardDataKey), 16), cardKey);
        QCOMPARE(std::string(reinterpret_cast<char*>(Library_Settings().pinWorkingKey), 16), pinKey);
        // The index travels in plain text and is stored as received.
        QCOMPARE(std::string(Library_Settings().pinKeyIndex, 2), std::string("07"));
        auto refused = split(reply("021091", "8001", {"10000001"}));
        // A reply code other than "0000" gives -39 here, even though the session key is right.
        QCOMPARE(Encode_021091_Msg("  XXX", *refused, session.c_str()), -39);
    }

    void replyDumpMasked() {
        // The byte 0x11 occurs nowhere else in this frame, so finding a single one in the dump
        // means that part of a key escaped the mask.
        const std::string key(16, '\x11');
        std::string frame = reply("021091", "0000", {"10000001", "", "", "", "", "", "", key, "07", key, "02" + key});
        const auto* p = reinterpret_cast<const uint8_t*>(frame.data());
        std::string dump = Masked_Copy(p, frame.size(), Reply_Secret_Spans(p, frame.size()), false);
        // Masking replaces bytes one for one, so positions in the dump still match the frame.
        QCOMPARE(dump.size(), frame.size());
        QVERIFY(dump.find('\x11') == std::string::npos);
        std::string credit = reply("021010", "0000", {"10000001", "", "", "", "", "4518441234567890"});
        // The pointer is moved to the second frame before its spans are worked out, since spans of
        // the key reply would not cover a card number in F6.
        p = reinterpret_cast<const uint8_t*>(credit.data());
        dump = Masked_Copy(p, credit.size(), Reply_Secret_Spans(p, credit.size()), false);
        QVERIFY(dump.find("4518441234567890") == std::string::npos);
    }

    // The reply kind alone decides: 021032 and 011010 count as reversed kinds, while 043032, on
    // the cancel side, and 021090, the terminal start, do not.
    void reversedKinds() {
        QVERIFY(Reversed_Kind("021032"));
        QVERIFY(!Reversed_Kind("043032"));
        QVERIFY(Reversed_Kind("011010"));
        QVERIFY(!Reversed_Kind("021090"));
    }
};

QTEST_GUILESS_MAIN(TestVanMessages)
#include "trovik/tests/test_van_messages.moc"
