// Steps of the road as a user takes them with the real qv: waiting to hear a
// text or for the focus to reach a control, and describing where it is when a
// step fails.
#pragma once

#include "qv_process.h"

#include "support/wait.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// Only ends a wait for what never comes: beside a full load (other builds and
// every processor busy) a sanitizer build of qv takes over a minute to sign in.
inline constexpr std::chrono::seconds StepLimit(180);

// qv says the text after its first `since` spoken texts.
inline bool hears(QvProcess& qv, const std::string& text, std::size_t since = 0)
{
    return waitUntil([&] { return qv.saidSince(since, text); }, StepLimit);
}

// qv has said, after its first `since` spoken texts, a text that starts with
// `start` (or, with `anywhere`, holds it); now, without waiting.
inline bool saysStarting(QvProcess& qv, const std::string& start, std::size_t since, bool anywhere = false)
{
    const std::vector<std::string> texts = qv.spoken();
    for (std::size_t i = since; i < texts.size(); ++i)
        if (anywhere ? texts[i].find(start) != std::string::npos : texts[i].rfind(start, 0) == 0)
            return true;
    return false;
}

// qv says a text that starts with `start` after its first `since` spoken texts.
inline bool hearsStarting(QvProcess& qv, const std::string& start, std::size_t since = 0)
{
    return waitUntil([&] { return saysStarting(qv, start, since); }, StepLimit);
}

// qv says a text that holds `part` after its first `since` spoken texts.
inline bool hearsContaining(QvProcess& qv, const std::string& part, std::size_t since = 0)
{
    return waitUntil([&] { return saysStarting(qv, part, since, true); }, StepLimit);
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
