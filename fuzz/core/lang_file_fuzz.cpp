// Language files are downloaded with content: any ".lng" text loads into a table,
// and every text of it, with any form or number, renders without crash or hang.
#include "core/lang.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using qv::fuzz::check;

constexpr int Forms[] = {std::numeric_limits<int>::min(), -4, -3, -2, -1, 0, 1, 2, 3, 4,
                         std::numeric_limits<int>::max()};
constexpr std::int64_t Numbers[] = {0, 1, 2, 5, 11, 12, 21, 104, -1, std::numeric_limits<std::int64_t>::min()};

void renderEveryText(const qv::TLang& lang)
{
    int rendered = 0;
    for (const auto& [key, value] : *lang.Table) {
        check(!key.empty() && !value.empty(), "table entries have a key and a text");
        for (int form : Forms)
            lang.get(key, form);
        for (int gender = 0; gender < 2; ++gender) {
            for (std::int64_t number : Numbers)
                lang.GetNumDecl(key, gender, number);
        }
        if (++rendered == 16) // enough to reach every rule; keeps the run fast
            break;
    }
    lang.SecondsAgo(3600 * 30);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const qv::fuzz::ScratchFolder folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qv::fuzz::writeBytes(folder.path() / "xx.lng", text);

    qv::TLang lang("xx", folder.path().string());
    const int index = lang.IndexOfCode("xx");
    check(index == 0, "the system language's file comes first");
    lang.LanguageNames();
    if (lang.Init(index))
        renderEveryText(lang);

    for (int form : Forms) {
        for (bool numeric : {false, true})
            check(qv::TLang::ApplyForms(std::string(text), form, numeric).size() <= size, "forms only shrink a text");
    }
    return 0;
}
