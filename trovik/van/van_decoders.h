// The request decoders of the card kinds (the start, key change and
// registration decoders are in van_message.h).  Each takes the request text,
// the VAN header built for it and the record to fill; 1, -1 (too short or a
// field check failed), -5 (partner data length), or -32 (card check).
#pragma once

#include "trovik/van/van_message.h"

namespace trovik {

int Decode_020011_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020013_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020015_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020017_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020030_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020033_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_020041_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_050057_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_Orvel_Inq_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
// Both forms, chosen by the sixth character ("5" and "6": the second form).
int Decode_Royalty_Data_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
int Decode_010010_Msg(std::string_view request, const char* header36, VanRequestRecord& rec);
// The EMV bytes: the first 8 (trimmed) into field 8, the rest into field 9.
int Decode_010078_Msg(std::string_view request, const uint8_t* emv, size_t count, const char* header36,
                      VanRequestRecord& rec);
// The partner data of a partner credit request after the credit decoder.
int Decode_Partners_Data(std::string_view request, VanRequestRecord& rec);

}  // namespace trovik
