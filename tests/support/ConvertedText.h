// Text converted whole by the system's converter, as `iconv -f FROM -t TO` converts a file: the letters the
// converter holds back are handed over at its flush.
#pragma once

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

// None when the converter does not know an encoding, or the text is not whole characters of FROM, or TO has no
// character for one of them.
inline std::optional<std::string> ConvertedText(std::string_view text, const char* from, const char* to)
{
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in(text);
    std::string out(in.size() * 4 + 16, '\0');
    char* inAt = in.data();
    size_t inLeft = in.size();
    size_t produced = 0;
    const size_t failed = static_cast<size_t>(-1);
    bool whole = false;
    for (bool flushing = false;;)
    {
        char* outAt = out.data() + produced;
        size_t outLeft = out.size() - produced;
        errno = 0;
        const size_t result = flushing ? iconv(converter, nullptr, nullptr, &outAt, &outLeft)
                                       : iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
        const int why = errno;
        produced = out.size() - outLeft;
        if (result == failed && why == E2BIG)
            out.resize(out.size() * 2);
        else if (result == failed)
            break;
        else if (flushing)
        {
            whole = true;
            break;
        }
        else
            flushing = true;
    }
    iconv_close(converter);
    if (!whole)
        return std::nullopt;
    out.resize(produced);
    return out;
}
