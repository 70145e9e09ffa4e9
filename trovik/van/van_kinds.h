// The transaction kinds: one handler per kind runs a request from its text
// to the output text (pad check, points, header, decoding, PIN, signature,
// frame, exchange with reversal, reply and output).  Each returns 1, 2 (an
// approved credit flagged "S" or "T") or a negative code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trovik {

// A caller's signature (bytes) or PIN data (text) as the exports pass them.
struct CallerData {
    const uint8_t* bytes = nullptr;
    int count = 0;
};

int Proc_Credit_Msg(std::string_view request, std::span<char> out);
int Proc_Credit_Msg_Sign(std::string_view request, std::span<char> out, CallerData sign);
int Proc_Check_Msg(std::string_view request, std::span<char> out);
int Proc_ChinaBank_Msg(std::string_view request, std::span<char> out);
int Proc_ChinaBank_Msg_Sign(std::string_view request, std::span<char> out, CallerData pin);
int Proc_ChinaBank_Msg_Sign2(std::string_view request, std::span<char> out, CallerData sign, CallerData pin);
int Proc_Point_Msg(std::string_view request, std::span<char> out);
int Proc_Point_Msg_Sign(std::string_view request, std::span<char> out, CallerData pin);
int Proc_Membership_Msg(std::string_view request, std::span<char> out);
int Proc_Receipt_Msg(std::string_view request, std::span<char> out);
int Proc_Prepay_Tran_Msg(std::string_view request, std::span<char> out);
int Proc_Royalty_Credit_Msg(std::string_view request, std::span<char> out);
int Proc_Royalty_Credit_Msg_Sign(std::string_view request, std::span<char> out, CallerData sign);
int Proc_Royalty_Data_Msg(std::string_view request, std::span<char> out);
int Proc_EMV_Credit_Msg(std::string_view request, std::span<char> out, CallerData emv, std::span<uint8_t> issuerData,
                        std::span<char> issuerLen);
int Proc_EMV_TcIssuer_ScriptResult_Msg(std::string_view request, std::span<char> out, CallerData emv);

// The request rewritten into its with-points form: the credit "020010" with
// the phone number (the "11" layout), or the cash receipt "020040" (the "41"
// layout).  identity: the receipt's own identity (points-receipt mode)
// instead of "@" and the number.
std::string Points_Request(std::string_view request, std::string_view phone, bool identity);

}  // namespace trovik
