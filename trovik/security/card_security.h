// The POS security module link: registration of the library's values in the
// shared area, the card checks of requests whose card field carries the
// module's marker, and the SecurityEnvelope that carries the module's
// enciphered card data in front of the request frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trovik {

// card_security_state and second_card_security_state: "", "00", "10", "99"
// or "9X"; cleared by every transaction export.
std::string& Card_Security_State();
std::string& Second_Card_Security_State();
void Clear_Card_Security_States();

// The VAN registration exchange (020096) run by Register_Pos_Security when
// the module's serial differs from the recorded one; returns > 0 on success.
using RegistrationExchange = int (*)(const char* request);

// Writes the library's six values under "3300" unless BLOCK_CIPHER reads
// "SEED", then keeps the recorded serial in step with the module's.
void Register_Pos_Security(const char* request, RegistrationExchange exchange);

// The module's company code (9), install date (11), serial (17), version (11)
// and key version (9, decimal text), each read into at most that many bytes
// of its span.  1 or -32 (also for a value that does not fit its span).
int Read_Company_Info(std::span<char> companyCode, std::span<char> installDate, std::span<char> serialNo,
                      std::span<char> version, std::span<char> keyVersion);

// "SERVER CERT" under "3300" when length > 0.  1, or -1 when the write fails.
int van_pos_security_reg_insert(const char* value, int length);
// After a successful 020096 exchange; stores nothing (see the README).
void Register_Server_Cert(const uint8_t* replyFrame, size_t length);

// Checks of the card fields (trimmed text: kind character, card number text,
// "=", marker, slot, ...).  mode "99" checks, "00" skips.  1 or -32.
int Check_Card_Security(std::string_view cardField, std::string_view mode);
int Check_Second_Card_Security(std::string_view cardField, std::string_view mode);

// Rebuilds the frame (its first frameLength bytes) in place as
// SecurityEnvelope + frame, from the card fields of the request whose states
// are "99".  The envelope's total length, or -32 (a value of the module
// missing or wrong, a block over its limit: CRYPT_DATA 32, CRYPT_KEY 1024,
// frame 1024, envelope 2048 or frame.size(); a frameLength over frame.size()).
int Read_Card_Security(std::span<uint8_t> frame, size_t frameLength, std::string_view cardField,
                       std::string_view secondCardField);

// Waits of the card check: attempts and pause (tests shorten them).
void Set_Card_Check_Wait(int attempts, int pauseMs);

}  // namespace trovik
