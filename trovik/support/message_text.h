// The text of the library's message button (the popups and the pad input
// prompt) and its layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trovik {

// Message_Text: what the message button draws, set by MessageButton::SetText
// as one blank followed by the given text.
void Set_Message_Text(std::string_view cp949Text);
std::string Message_Text();

struct MessageLayout {
    std::vector<std::string> lines;  // CP949 lines to draw, centred
    int topOffset = 0;               // pixels the text rectangle's top is lowered
};

// Layout by byte length (leading blank included): a text with a line break
// is drawn as it is (offset 10); up to 52 bytes one line (30); up to 104 two
// lines split after byte 52 (20); longer, three lines split after bytes 52
// and 104 (10).  A split that would fall inside a two-byte character moves
// one byte earlier.
MessageLayout Layout_Message_Text(std::string_view cp949Text);

}  // namespace trovik
