// The flows on top of the VAN messages: the terminal start (020090, the key
// exchange 020091/021091, the registration 020096), the key change, the
// reversal of an approval whose EOT did not come, and the pending reversal's
// place in the settings file.
#pragma once

#include "trovik/van/van_message.h"

#include <string>
#include <string_view>

namespace trovik {

// The terminal whose settings section holds the pending reversal: "" for the
// common sections (trv_POS), the terminal ID for the per-terminal exports.
// Set by the export that read the settings.
std::string& Reversal_Owner();

// The terminal ID of the running export's request ("" when it has none).
std::string& Reversal_Terminal();

// Writes the pending reversal held in memory into the common section (tid
// empty) or the terminal's own section, and logs the record's first 38
// characters.
void Write_Incomplete_Info(std::string_view tid = {});
// A reply was decoded: the pending reversal is settled, in memory and in the
// owner's section of the settings file, and copies of the same record in the
// common section or the terminal's own section are removed.
void Settle_Pending_Reversal();

// The terminal start; out receives the start output.  1 (also for a start
// the host refused) or a negative code.
int Proc_Start_Msg(std::string_view request, std::span<char> out, bool multiUser = false);
// The random-key registration (020096).  1 or a negative code.
int Proc_RSA_Msg(std::string_view request);

// After a -9: decodes the reply, and for an approval of a kind that is
// reversed sends the 042099 cancel, keeping the pending reversal until a
// reply settles it.
void Proc_Reversal_Msg(const uint8_t* reply, int length, const char* header36, const VanRequestRecord& request,
                       VanReplyRecord& replyRec);
// True for the reply type and code of an approval that is reversed when its
// EOT did not come.
bool Reversed_Kind(std::string_view typeCode);

// trvKeyChange's work after the port-in-use check.
int Key_Change(int comPort, std::string_view request, std::span<char> out);

}  // namespace trovik
