// The system-wide "show the window" key on X11: a key grab on the root window
// through xcb. Where no X server runs, or another program holds the key,
// registration fails and the caller keeps the window reachable by other means.
#pragma once

#include <functional>
#include <memory>

namespace qv {

// Modifier bits of a hot key, as ShiftToHotKeyMods gives them.
enum HotKeyMod : unsigned {
    ModAlt = 1,
    ModControl = 2,
    ModShift = 4
};

class GlobalHotKey {
public:
    GlobalHotKey();
    ~GlobalHotKey();
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs the key (an X keysym, such as 't') with the modifiers; replaces an
    // earlier grab. False when it cannot be had.
    bool registerKey(unsigned keysym, unsigned mods);
    void unregisterKey();
    bool isRegistered() const;

    // Runs on the main thread when the key is pressed.
    std::function<void()> onActivated;

private:
    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace qv
