// User records travel between players at game tables: any text is read whole or
// refused whole, and a record that was read saves to a text that reads the same.
#include "core/packing.h"
#include "core/userinfo.h"

#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qv::fuzz::check;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Both the base64 text itself and the input as the record's bytes.
    for (const std::string& text : {std::string(bytes), qv::Base64Encode(bytes)}) {
        qv::TUserInfo user("en");
        user.name = "kept";
        const std::string before = user.SaveToString();
        if (!user.LoadFromString(text)) {
            check(user.SaveToString() == before, "a refused record changes nothing");
            continue;
        }
        const std::string saved = user.SaveToString();
        qv::TUserInfo copy("ru");
        check(copy.LoadFromString(saved), "a saved record reads");
        check(copy.SaveToString() == saved, "a saved record reads the same");
    }
    return 0;
}
