/*
 * Holds one xcb connection with a single key grab on the root window, and turns presses of that
 * key into calls of onActivated. registerKey connects on first use, resolves the keysym to a
 * keycode, then grabs it under four modifier variants; any earlier grab is released first. A
 * QSocketNotifier on the connection's descriptor is made once; whenever it fires, drain reads
 * every queued event and calls onActivated for presses of the grabbed key. Destruction releases
 * the grab before the Private part disconnects.
 */
#include "platform/hotkey_x11.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>

#include <cstdlib>
#include <vector>

namespace qv {

// Shared state: `registered` says whether `keycode` and `modifiers` currently describe live grabs
// that ungrab must release.
struct GlobalHotKey::Private {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    xcb_keycode_t keycode = 0;
    std::uint16_t modifiers = 0;
    bool registered = false;

    ~Private()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    // Connects only once; later calls reuse the connection. Without a DISPLAY value there is no X
    // server to reach, so no connection is tried.
    bool connect()
    {
        if (connection)
            return true;
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        // xcb_connect returns a connection object even on failure, so it is checked for an error
        // and disconnected then.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        connection = c;
        // The grab goes on the root window of the first screen of the setup.
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        return true;
    }

    // Fetches the whole keyboard mapping and returns the first keycode that has the keysym in any
    // of its columns; 0 means no key produces it.
    xcb_keycode_t keycodeOf(unsigned keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto cookie = xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count));
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(connection, cookie, nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count && !found; ++i)
            for (int j = 0; j < perCode; ++j)
                if (syms[i * perCode + j] == keysym) {
                    found = xcb_keycode_t(setup->min_keycode + i);
                    break;
                }
        std::free(reply);
        return found;
    }

    // The grab must also hold with Caps Lock and Num Lock on.
    static std::vector<std::uint16_t> variants(std::uint16_t mods)
    {
        return {mods, std::uint16_t(mods | XCB_MOD_MASK_LOCK), std::uint16_t(mods | XCB_MOD_MASK_2),
                std::uint16_t(mods | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)};
    }

    void ungrab()
    {
        if (!registered)
            return;
        for (std::uint16_t m : variants(modifiers))
            xcb_ungrab_key(connection, keycode, root, m);
        xcb_flush(connection);
        registered = false;
    }

    void drain(const std::function<void()>& activated)
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection)) {
            // Masking with 0x7f drops the high bit that marks events sent by another client, so
            // those count as presses too.
            const bool press = (e->response_type & 0x7f) == XCB_KEY_PRESS
                               && reinterpret_cast<xcb_key_press_event_t*>(e)->detail == keycode;
            std::free(e);
            // Every queued event is read and freed, even when no key is registered, so the queue
            // does not fill.
            if (press && registered && activated)
                activated();
        }
    }
};

GlobalHotKey::GlobalHotKey()
    : d(std::make_unique<Private>())
{ }

// Runs before `d` is destroyed, because Private's destructor closes the connection that ungrab
// needs.
GlobalHotKey::~GlobalHotKey()
{
    if (d->connection)
        d->ungrab();
}

bool GlobalHotKey::registerKey(unsigned keysym, unsigned mods)
{
    if (!d->connect())
        return false;
    d->ungrab();
    d->keycode = d->keycodeOf(keysym);
    if (d->keycode == 0)
        return false;
    // Maps the program's bits to X modifier masks, e.g. ModAlt|ModShift (5) gives Mod1 plus Shift.
    d->modifiers =
        std::uint16_t(((mods & ModAlt) ? XCB_MOD_MASK_1 : 0) | ((mods & ModControl) ? XCB_MOD_MASK_CONTROL : 0)
                      | ((mods & ModShift) ? XCB_MOD_MASK_SHIFT : 0));
    bool ok = true;
    std::vector<xcb_void_cookie_t> cookies;
    // All four grabs are sent first and only then checked, so the replies are waited for together.
    for (std::uint16_t m : Private::variants(d->modifiers))
        cookies.push_back(
            xcb_grab_key_checked(d->connection, 1, d->root, m, d->keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    for (auto cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(d->connection, cookie)) {
            ok = false; // another program holds the key
            std::free(error);
        }
    // Set even when a grab failed, so that ungrab releases the variants that did succeed.
    d->registered = true;
    if (!ok) {
        d->ungrab();
        return false;
    }
    // Only one notifier is created for each object; a later registerKey keeps it, and the lambda
    // reads onActivated at the moment of each press.
    if (!d->notifier) {
        d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(d->connection), QSocketNotifier::Read);
        QObject::connect(d->notifier.get(), &QSocketNotifier::activated, [this] { d->drain(onActivated); });
    }
    return true;
}

void GlobalHotKey::unregisterKey()
{
    if (d->connection)
        d->ungrab();
}

bool GlobalHotKey::isRegistered() const
{
    return d->registered;
}

} // namespace qv
