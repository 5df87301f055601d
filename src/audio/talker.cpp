/*
 * Script speech calls become screen-reader speech: integers go through to_string, decimals through
 * formatFixed, and Text passes the text on only while the reader's mode is not disabled.
 */
#include "audio/talker.h"

#include "audio/screenreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv {

std::string formatFixed(double num, int nchars)
{
    if (!std::isfinite(num))
        return "0";
    char buf[400];
    // to_chars ignores the locale, and a failed conversion yields "0".
    const auto r = std::to_chars(buf, buf + sizeof buf, num, std::chars_format::fixed, std::clamp(nchars, 0, 20));
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

void TSpeech::Text(const std::string& str, bool flag, int)
{
    if (m_reader.SpeechMode() != TSpeechMode::disabled)
        m_reader.Speak(str, flag);
}

void TSpeech::INum(long long num, bool flag)
{
    Text(std::to_string(num), flag);
}

void TSpeech::FNum(double num, int nchars, bool flag)
{
    Text(formatFixed(num, nchars), flag);
}

} // namespace qv
