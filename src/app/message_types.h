// Types shared by the message window and its queue.
#pragma once

#include "scripthost/interfaces/interface_seams.h"

#include <functional>

class QWidget;

namespace qv {

// The kinds of message box are the interfaces' own, so a box an interface asks
// for reaches the window unchanged.
using enum TMessageType;

// Receives the index of the chosen button (the sender is bound by whoever made it).
using MessageResult = std::function<void(int buttonIndex)>;

// The interface that asked for a message box: its window takes no input while
// the box shows. The window may be null (an interface without a window).
class MessageOwner {
public:
    virtual ~MessageOwner() = default;
    virtual QWidget* messageBlockedWindow() = 0;
};

} // namespace qv
