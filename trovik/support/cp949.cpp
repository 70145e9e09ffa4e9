/*
 * Cuts CP949 text at character boundaries and converts between CP949 and UTF-8. Both directions
 * share convert, which reports no error: it returns the input unchanged when iconv cannot open the
 * pair, and puts "?" for what does not convert.
 */
#include "trovik/support/cp949.h"

#include <cerrno>
#include <iconv.h>

namespace trovik {

size_t Cp949_Cut_Length(std::string_view text, size_t maxBytes) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
        // Two two-byte characters cut to 3 bytes leave 2, and a lone lead byte at the end is left
        // out as well.
        if (i + width > maxBytes || i + width > text.size())
            break;
        i += width;
    }
    return i;
}

std::string Cp949_Cut(std::string_view text, size_t maxBytes) {
    return std::string(text.substr(0, Cp949_Cut_Length(text, maxBytes)));
}

namespace {
std::string convert(std::string_view in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        // iconv moves src and dst past what it has converted even when it stops, so the loop goes
        // on from there.
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            // resize may move the storage, so dst is rebuilt from its offset.
            size_t used = size_t(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // A byte that does not convert (or an incomplete sequence at the end).
        ++src;
        --srcLeft;
        if (dstLeft == 0) {
            size_t used = size_t(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        *dst++ = '?';
        --dstLeft;
    }
    out.resize(size_t(dst - out.data()));
    iconv_close(cd);
    return out;
}
}  // namespace

std::string Utf8_To_Cp949(std::string_view utf8) { return convert(utf8, "CP949", "UTF-8"); }
std::string Cp949_To_Utf8(std::string_view cp949) { return convert(cp949, "UTF-8", "CP949"); }

}  // namespace trovik
