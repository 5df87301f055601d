#include "games/views/bot_names.h"

#include "core/funcs_text.h"

#include <memory>
#include <random>

namespace qv {

RandomSource SystemRandom()
{
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine](std::uint32_t bound) {
        if (bound <= 1)
            return std::uint32_t{0};
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(*engine);
    };
}

std::vector<std::string> SplitNames(std::string_view text)
{
    std::vector<std::string> names;
    for (const std::string& part : Explode("|", text)) {
        std::string name = Trim(part);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::string> PickBotName(const std::vector<std::string>& names,
                                       const std::function<bool(const std::string&)>& taken,
                                       const RandomSource& random)
{
    const auto count = static_cast<std::uint32_t>(names.size());
    if (count < 2)
        return std::nullopt;
    // Every round of tries has a number no entry can hold for long: the loop
    // ends at the latest once the rounds outnumber the taken names.
    for (std::uint64_t k = 0;; ++k) {
        const std::uint32_t pick = random(count) % count;
        std::string candidate = names[pick];
        if (k >= count)
            candidate += std::to_string(k / count + 1);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace qv
