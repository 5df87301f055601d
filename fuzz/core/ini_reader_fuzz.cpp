// INI files are the user's own, but may have been edited by hand or by other tools:
// any text parses, loads into parameters of every type and writes back to a text
// that reads as the same values; a value written through the document always reads
// back unchanged.
#include "core/config_ini.h"
#include "core/config_manager.h"

#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace {

using qv::fuzz::check;

void registerParams(qv::TConfigSection& section)
{
    section.RegisterLocalParam("flag", qv::cpBool, false);
    section.RegisterLocalParam("count", qv::cpInt, std::int32_t{5});
    section.RegisterLocalParam("size", qv::cpUint, std::uint32_t{7});
    section.RegisterLocalParam("volume", qv::cpFloat, 1.5);
    section.RegisterLocalParam("title", qv::cpStr, std::string("x"));
    section.RegisterLocalParam("mode", qv::cpEnum, std::int32_t{1}).addEnums({"low", "mid", "high"});
    section.RegisterLocalParam("parts", qv::cpSet, std::uint32_t{0}).addEnums({"a", "b", "c"});
}

// Doubles are written with 15 significant digits, so they read back close, not exact.
bool sameValue(const qv::TConfigValue& a, const qv::TConfigValue& b)
{
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (!x || !y)
        return a == b;
    if (std::isnan(*x) || std::isnan(*y))
        return std::isnan(*x) && std::isnan(*y);
    return *x == *y || std::fabs(*x - *y) <= std::fabs(*x) * 1e-14;
}

void checkParamsRoundTrip(const qv::IniDocument& document)
{
    qv::TConfigManager first("fuzz");
    qv::TConfigSection& section = first.Sections("opts");
    registerParams(section);
    section.LoadFromIni(document, false);

    qv::IniDocument written = document;
    section.SaveToIni(written);
    const qv::IniDocument reread = qv::IniDocument::Parse(written.Text());

    qv::TConfigManager second("fuzz");
    qv::TConfigSection& copy = second.Sections("opts");
    registerParams(copy);
    copy.LoadFromIni(reread, false);
    for (int i = 0; i < section.Count(); ++i)
        check(sameValue(section.Param(i).Value(), copy.Param(i).Value()), "parameter reads back after saving");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const qv::IniDocument document = qv::IniDocument::Parse(text);
    // Only the file's first byte order mark is one; a second one stays text, but
    // reads as a mark once the first has gone, so such a file changes once.
    if (document.Text().starts_with("\xEF\xBB\xBF"))
        return 0;
    check(qv::IniDocument::Parse(document.Text()).Text() == document.Text(), "a saved document saves the same again");
    checkParamsRoundTrip(document);

    // The first line names the key, the whole input is the value.
    const std::string_view key = text.substr(0, text.find_first_of("\r\n"));
    qv::IniDocument edited = document;
    if (edited.Write("opts", key, text)) {
        const qv::IniDocument reread = qv::IniDocument::Parse(edited.Text());
        check(reread.Read("opts", key) == std::string(text), "a written value reads back");
        check(reread.Text() == edited.Text(), "a written document saves the same again");
    }
    check(qv::IniDocument::DecodeValue(qv::IniDocument::EncodeValue(text)) == text, "value encoding round trip");
    return 0;
}
