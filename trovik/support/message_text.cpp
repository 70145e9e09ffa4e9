/*
 * Keeps the message button's text behind a mutex and splits a text into lines with a vertical
 * offset. The layout uses only its argument, so it can run on a copy from Message_Text without the
 * lock.
 */
#include "trovik/support/message_text.h"

#include "trovik/support/cp949.h"

#include <mutex>

namespace trovik {

namespace {
std::mutex g_mutex;
std::string g_messageText;
}  // namespace

void Set_Message_Text(std::string_view text) {
    std::string next;
    next.reserve(text.size() + 1);
    next.push_back(' ');
    next.append(text);
    // The new text is built before the lock and the old one freed after it, so the lock covers
    // only the swap.
    std::lock_guard lock(g_mutex);
    g_messageText.swap(next);
}

std::string Message_Text() {
    std::lock_guard lock(g_mutex);
    return g_messageText;
}

MessageLayout Layout_Message_Text(std::string_view text) {
    MessageLayout layout;
    if (text.find('\n') != std::string_view::npos) {
        size_t pos = 0;
        // The bound includes text.size(), so a text ending in a line feed gets a last empty line.
        while (pos <= text.size()) {
            size_t nl = text.find('\n', pos);
            std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            layout.lines.emplace_back(line);
            if (nl == std::string_view::npos)
                break;
            pos = nl + 1;
        }
        layout.topOffset = 10;
        return layout;
    }
    if (text.size() <= 52) {
        layout.lines.emplace_back(text);
        layout.topOffset = 30;
        return layout;
    }
    size_t first = Cp949_Cut_Length(text, 52);
    layout.lines.emplace_back(text.substr(0, first));
    std::string_view rest = text.substr(first);
    if (text.size() <= 104) {
        layout.lines.emplace_back(rest);
        layout.topOffset = 20;
        return layout;
    }
    // A byte the first line gave up goes to the second: with first = 51 the limit is 53, still
    // ending by byte 104.
    size_t second = Cp949_Cut_Length(rest, 104 - first);
    layout.lines.emplace_back(rest.substr(0, second));
    layout.lines.emplace_back(rest.substr(second));
    layout.topOffset = 10;
    return layout;
}

}  // namespace trovik
