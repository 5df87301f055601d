// What a table's window asks of the table that owns it. The table implements
// it; tests fake it.
#pragma once

#include "games/window/table_pages.h"

#include <string>
#include <string_view>

namespace qv {

class ITableWindowOwner {
public:
    virtual ~ITableWindowOwner() = default;

    // The table as the window's tabs depend on it.
    virtual TableFacts tableFacts() const = 0;
    // A language text in its plain form.
    virtual std::string windowText(std::string_view key) const = 0;
    // The status bar was clicked.
    virtual void statusBarClicked() = 0;
    // The status bar's key (F11 outside the chat history): brings a chat
    // switched off back, else does what a click does.
    virtual void statusBarKeyPressed() = 0;
    // The user asks for the next or the prior page (Ctrl+Tab, Ctrl+Shift+Tab).
    virtual void nextPageAsked() = 0;
    virtual void priorPageAsked() = 0;
    // The user closes the window: true lets it close; false keeps it open
    // (the table asks first, and its answer closes the table).
    virtual bool mayCloseWindow() = 0;
    // The window was closed by the user; the table closes itself the way
    // every interface closes. The window stays until the table frees it.
    virtual void windowClosedByUser() = 0;
};

} // namespace qv
