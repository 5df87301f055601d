/*
 * Turns the raw values of a script call into the host types that control constructors take:
 * procedure names, size rules checked against TLayoutParams, position sets built from integer
 * lists, and the layout block read at fixed offsets from a given start.
 */
#include "scripthost/api/control_args.h"

#include "scripthost/api/host_objects.h"
#include "scripthost/api/script_events.h"

#include <vector>

namespace qv {

using engine::HostCall;
using engine::Variant;

std::string procedureArg(const Variant& v)
{
    // Any value that is not a string, nil included, gives an empty name.
    return v.isString() ? v.toString() : std::string();
}

PositionSet setArg(const Variant& v, int count)
{
    std::vector<std::int64_t> values;
    for (const Variant& item : v.items())
        values.push_back(item.toInt());
    return PositionSetFromValues(values, count);
}

TLayoutParams ruleArg(const Variant& v)
{
    const std::int64_t rule = v.toInt();
    // Checked before the cast, so a negative or too large ordinal is a script error rather than an
    // out-of-range enum value.
    if (rule < 0 || rule >= LayoutParamsCount)
        throw TScriptError("Invalid layout rule: " + std::to_string(rule));
    return static_cast<TLayoutParams>(rule);
}

ControlLayout layoutArgs(HostCall& c, std::size_t at, bool withEnabled, std::size_t tagAt)
{
    ControlLayout l;
    l.width = ruleArg(c.args[at]);
    l.height = ruleArg(c.args[at + 1]);
    l.toParent = setArg(c.args[at + 2], ParentPositionCount);
    l.toAnchor = setArg(c.args[at + 3], AnchorPositionCount);
    l.anchor = ScriptObjectOf<TControl>(c.script, c.args[at + 4]);
    l.visible = c.args[at + 5].toBool();
    if (withEnabled)
        l.enabled = c.args[at + 6].toBool();
    l.tag = ScriptInt(c.args[tagAt]);
    return l;
}

TControl* ownerArg(HostCall& c)
{
    return ScriptObjectOf<TControl>(c.script, c.args[0]);
}

} // namespace qv
