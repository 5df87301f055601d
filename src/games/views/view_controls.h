// What the table window's panels share when they build script controls:
// each control laid out, then handed to the registry under its owner's key.
#pragma once

#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/crosscontrols.h"

#include <memory>
#include <string>
#include <utility>

namespace qv {

// Creates, lays out and registers one control; the registry owns it.
template <typename T, typename... Args>
T* MakeRegistered(ControlHost& host, const std::string& key, Args&&... args)
{
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = made.get();
    made->Init();
    host.registry().add(key, std::move(made));
    return raw;
}

// A control as large as its content, placed by its parent and an anchor.
inline ControlLayout WrapLayout(PositionSet toParent, PositionSet toAnchor = 0, TControl* anchor = nullptr)
{
    ControlLayout l;
    l.width = lpWrapContent;
    l.height = lpWrapContent;
    l.toParent = toParent;
    l.toAnchor = toAnchor;
    l.anchor = anchor;
    return l;
}

} // namespace qv
