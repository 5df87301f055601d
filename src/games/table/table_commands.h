// The recipients of a table command as the service reads them: "*" everybody,
// "p" the players, "v" the viewers, names (user names and seat sections)
// separated by ",", or "-," and names for everybody except those.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// One recipient value as a script gives it.
struct CommandRecipient {
    enum class Kind : std::uint8_t {
        Number,
        User,
        Seat,
        Other
    };
    Kind kind = Kind::Other;
    std::int64_t number = 0; // Number
    std::string name;        // User: the user name; Seat: the section name
};

// A single recipient value: 1 "p", 2 "v", a seat or a user its name, else "*".
std::string RecipientText(const CommandRecipient& recipient);
// An array: 0 sets exclusion, users and seats add their names, everything
// else adds nothing; an empty result is "*".
std::string RecipientsToText(const std::vector<CommandRecipient>& recipients);

} // namespace qv
