// The names a table gives its bots: a first name from the language's list
// for the bot's gender, with a number after it once the plain names run out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A number in [0, bound); bound is at least 1.
using RandomSource = std::function<std::uint32_t(std::uint32_t bound)>;

// A source from the standard engine, seeded once from the system.
RandomSource SystemRandom();

// The first names of a language text: the parts between "|", trimmed, empty
// parts left out.
std::vector<std::string> SplitNames(std::string_view text);

// Tries random names; after as many tries as there are names, the tries
// carry a number: 2 for the second round, 3 for the third. The first that
// taken refuses wins. None for a list of fewer than two names.
std::optional<std::string> PickBotName(const std::vector<std::string>& names,
                                       const std::function<bool(const std::string&)>& taken,
                                       const RandomSource& random);

} // namespace qv
