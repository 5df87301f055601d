// Steps of the road as a user takes them with the real qv: waiting to hear a
// text or for the focus to reach a control, and describing where it is when a
// step fails.
#pragma once

#include "qv_process.h"

#include "support/wait.h"

#include <chrono>
#include <optional>
#include <string>

namespace qv::test {

// Steps of a real program under parallel builds can be slow: a minute each.
inline constexpr std::chrono::seconds StepLimit(60);

// qv says the text after its first `since` spoken texts.
inline bool hears(QvProcess& qv, const std::string& text, std::size_t since = 0)
{
    return waitUntil([&] { return qv.saidSince(since, text); }, StepLimit);
}

// The focus comes to a control named `name` after the first `mark` focus changes.
inline bool focusReaches(QvProcess& qv, std::size_t mark, const std::string& name)
{
    return waitUntil(
        [&] {
            const std::optional<Focus> now = qv.focusSince(mark);
            return now && now->name == name;
        },
        StepLimit);
}

inline std::string describe(const std::optional<Focus>& focus)
{
    if (!focus)
        return "no focus change";
    return "focus on " + focus->role + " \"" + focus->name + "\" in \"" + focus->title + "\", status \"" + focus->status
           + "\"";
}

} // namespace qv::test
