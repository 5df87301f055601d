/*
 * Registers the script classes for timers, controls, text and list controls, focus and menus with
 * ApiBindings; each member is a lambda that finds the receiver's host object and converts its
 * arguments through the helpers in the anonymous namespace. Constructors build the host object,
 * call Init on controls, then hand ownership to the object registry through adopt and return the
 * new script value. bind runs the binders one after another. The shared control members go to both
 * TControl and TSelf, and a few go to TControl alone. Focus methods consult the ports' optional
 * mayFocus and delayNextSpeech callbacks before moving focus.
 */
#include "scripthost/api/controls_api.h"

#include "engine/script.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/object_bindings.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/api/script_events.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/controls/script_menus.h"
#include "scripthost/controls/script_timer.h"
#include "scripthost/drawing/colour_index.h"
#include "scripthost/drawing/image_manager.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::HostHandler;
using engine::Variant;

template <typename T>
T& obj(HostCall& c)
{
    // Every member lambda below reaches its receiver's host object through this, as T.
    return ObjectOfCall<T>(c);
}

// An event argument: the procedure's name. nil reads as "0", as the event
// type always read it (an action item looks for the window's own action then);
// any other value names none.
std::string procedureArg(const Variant& v)
{
    if (v.isString())
        return v.toString();
    // An object value with no cell counts as nil here too; numbers, booleans and live objects give
    // an empty name.
    return v.isNullish() || (v.isObject() && !v.rawCell()) ? std::string("0") : std::string();
}

PositionSet setArg(const Variant& v, int count)
{
    // Each item's integer value is collected in order, and PositionSetFromValues builds the set
    // from them against count, the number of positions of that kind.
    std::vector<std::int64_t> values;
    for (const Variant& item : v.items())
        values.push_back(item.toInt());
    return PositionSetFromValues(values, count);
}

Variant setValue(PositionSet set, int count)
{
    // The reverse of setArg: the set's values as a script array, so a property read gives a list
    // that the matching setter can take back.
    std::vector<Variant> items;
    for (std::int64_t value : PositionSetToValues(set, count))
        items.emplace_back(value);
    return Variant(std::move(items));
}

// A size rule from a script: an ordinal of TLayoutParams, nothing else.
TLayoutParams ruleArg(const Variant& v)
{
    // The LParamWidth and LParamHeight setters and every layout block go through this check, which
    // runs before the cast so an out-of-range ordinal never becomes an enum value.
    const std::int64_t rule = v.toInt();
    if (rule < 0 || rule >= LayoutParamsCount)
        throw TScriptError("Invalid layout rule: " + std::to_string(rule));
    return static_cast<TLayoutParams>(rule);
}

int colourArg(const Variant& v)
{
    // Colour indices run from 0 to ColourCount - 1; the BackgroundColor and FontColor setters of
    // every control pass through here.
    const std::int64_t colour = v.toInt();
    if (colour < 0 || colour >= ColourCount)
        throw TScriptError("Invalid colour: " + std::to_string(colour));
    return static_cast<int>(colour);
}

TAlignment alignmentArg(const Variant& v)
{
    const std::int64_t value = v.toInt();
    // The check treats taLeft to taCenter as one unbroken range of ordinals; the label, edit and
    // memo Alignment setters all use it.
    if (value < taLeft || value > taCenter)
        throw TScriptError("Invalid alignment: " + std::to_string(value));
    return static_cast<TAlignment>(value);
}

// The layout arguments from position `at` on: width, height, the two sets,
// the anchor, visible and (when the class has it) enabled; the tag at `tagAt`.
ControlLayout layoutArgs(HostCall& c, std::size_t at, bool withEnabled, std::size_t tagAt)
{
    // Example, TButton's call layoutArgs(c, 2, true, 10): width at 2, height 3, parent set 4,
    // anchor set 5, anchor 6, visible 7, enabled 8, tag 10; argument 9, between them, is the
    // event.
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

// A constructor's owner: a control, nil for none.
TControl* ownerArg(HostCall& c)
{
    return ScriptObjectOf<TControl>(c.script, c.args[0]);
}

template <typename T, typename Get, typename Set>
void prop(ApiBindings& b, std::string_view cls, std::string_view name, Get get, Set set)
{
    // The get and set lambdas here take the host object (setters also the script value), and
    // BindObjectProperty wires them to the class's property.
    BindObjectProperty<T>(b, cls, name, get, set);
}

template <typename T>
engine::EventBinder eventSetter(void (T::*set)(EventHandler))
{
    // Adapts a member setter taking an EventHandler into an EventBinder, so b.event installs a
    // script procedure through the object's own setter.
    return EventThroughSetter(set);
}

template <typename T>
HostHandler freeMethod()
{
    return [](HostCall& c) {
        // Free gives nil back to the script after the host object's free().
        obj<T>(c).free();
        return Variant();
    };
}

} // namespace

TControl* ScriptOwnerArg(HostCall& c)
{
    // Gives code outside the anonymous namespace the same owner reading that the constructors here
    // use.
    return ownerArg(c);
}

ControlLayout ScriptLayoutArgs(HostCall& c, std::size_t at, bool withEnabled, std::size_t tagAt)
{
    // Same reading of the layout block as the constructors here, offsets included.
    return layoutArgs(c, at, withEnabled, tagAt);
}

Variant ControlsApi::adopt(std::unique_ptr<TScriptObject> object) const
{
    // The script value is taken before the move, since object is empty afterwards; the registry
    // then owns the object under a fresh name from uniqueName.
    Variant value = object->scriptValue();
    m_ports.registry->add(m_ports.uniqueName(), std::move(object));
    return value;
}

void ControlsApi::bind(ApiBindings& b) const
{
    bindTimer(b);
    bindControlMembers(b, "TControl");
    // TSelf receives the common properties and Free, but bindControlMembers returns before
    // UpdateLayout, Init, onClick and onContextMenu, which only TControl gets.
    bindControlMembers(b, "TSelf");
    bindConstructors(b);
    bindTextControls(b);
    bindLists(b);
    bindFocus(b);
}

void ControlsApi::bindTimer(ApiBindings& b) const
{
    ControlHost* host = m_ports.host;
    b.method("TTimer", "Create", [this, host](HostCall& c) {
        // Arguments: interval, the timer procedure's name, enabled. A timer is not a control, so
        // it goes to adopt without Init.
        return adopt(std::make_unique<TTimer>(host, ScriptInt(c.args[0]), procedureArg(c.args[1]), c.args[2].toBool()));
    });
    b.method("TTimer", "Free", freeMethod<TTimer>());
    b.event("TTimer", "onTimer", eventSetter(&TTimer::setOnTimer));
    prop<TTimer>(
        b, "TTimer", "Interval", [](TTimer& t) { return t.interval(); },
        [](TTimer& t, const Variant& v) { t.setInterval(ScriptInt(v)); });
    prop<TTimer>(
        b, "TTimer", "Enabled", [](TTimer& t) { return t.enabled(); },
        [](TTimer& t, const Variant& v) { t.setEnabled(v.toBool()); });
    prop<TTimer>(
        b, "TTimer", "Tag", [](TTimer& t) { return t.tag(); },
        [](TTimer& t, const Variant& v) { t.setTag(ScriptInt(v)); });
}

void ControlsApi::bindControlMembers(ApiBindings& b, const std::string& cls) const
{
    using C = TControl;
    prop<C>(
        b, cls, "Caption", [](C& x) { return x.caption(); },
        [](C& x, const Variant& v) { x.setCaption(v.toString()); });
    prop<C>(
        b, cls, "BackgroundColor", [](C& x) { return x.backgroundColor(); },
        [](C& x, const Variant& v) { x.setBackgroundColor(colourArg(v)); });
    prop<C>(
        b, cls, "FontColor", [](C& x) { return x.fontColor(); },
        [](C& x, const Variant& v) { x.setFontColor(colourArg(v)); });
    prop<C>(
        b, cls, "FontSize", [](C& x) { return x.fontSize(); },
        [](C& x, const Variant& v) { x.setFontSize(ScriptInt(v)); });
    prop<C>(
        b, cls, "Visible", [](C& x) { return x.visible(); }, [](C& x, const Variant& v) { x.setVisible(v.toBool()); });
    prop<C>(
        b, cls, "Enabled", [](C& x) { return x.enabled(); }, [](C& x, const Variant& v) { x.setEnabled(v.toBool()); });
    prop<C>(
        b, cls, "Tag", [](C& x) { return x.tag(); }, [](C& x, const Variant& v) { x.setTag(ScriptInt(v)); });
    // Each margin property reads the whole Margins, changes one side through the member pointer
    // and writes all four back, so setting MarginLeft leaves the other three as they were.
    const auto margin = [&b, &cls](const char* name, int Margins::*side) {
        prop<C>(
            b, cls, name, [side](C& x) { return x.margins().*side; },
            [side](C& x, const Variant& v) {
                Margins m = x.margins();
                m.*side = ScriptInt(v);
                x.setMargins(m);
            });
    };
    margin("MarginLeft", &Margins::left);
    margin("MarginTop", &Margins::top);
    margin("MarginRight", &Margins::right);
    margin("MarginBottom", &Margins::bottom);
    b.property(
        cls, "Anchor",
        [](HostCall& c) {
            TControl* anchor = obj<C>(c).anchor();
            // A control with no anchor reads as nil.
            return anchor ? anchor->scriptValue() : Variant::nil();
        },
        [](HostCall& c) {
            obj<C>(c).setAnchor(ScriptObjectOf<TControl>(c.script, c.args[0]));
            return Variant();
        });
    b.property(
        cls, "Data",
        [](HostCall& c) {
            const Variant& data = obj<C>(c).data();
            // A stored value that is not an object reads back as nil.
            return data.isObject() ? data : Variant::nil();
        },
        [](HostCall& c) {
            const Variant& value = c.args[0];
            // Only objects or nil may be stored; a number or string is a script error and the
            // stored value stays as it was.
            if (!value.isObject() && !value.isNullish())
                throw TScriptError("Data holds an object or nil");
            obj<C>(c).setData(value);
            return Variant();
        });
    prop<C>(
        b, cls, "LParamWidth", [](C& x) { return static_cast<int>(x.lParamWidth()); },
        [](C& x, const Variant& v) { x.setLParamWidth(ruleArg(v)); });
    prop<C>(
        b, cls, "LParamHeight", [](C& x) { return static_cast<int>(x.lParamHeight()); },
        [](C& x, const Variant& v) { x.setLParamHeight(ruleArg(v)); });
    b.property(
        cls, "PosRelativeToAnchor",
        [](HostCall& c) { return setValue(obj<C>(c).posRelativeToAnchor(), AnchorPositionCount); },
        [](HostCall& c) {
            obj<C>(c).setPosRelativeToAnchor(setArg(c.args[0], AnchorPositionCount));
            return Variant();
        });
    b.property(
        cls, "PosRelativeToParent",
        [](HostCall& c) { return setValue(obj<C>(c).posRelativeToParent(), ParentPositionCount); },
        [](HostCall& c) {
            obj<C>(c).setPosRelativeToParent(setArg(c.args[0], ParentPositionCount));
            return Variant();
        });
    b.method(cls, "Free", freeMethod<C>());
    // The members after this point are bound for TControl only.
    if (cls != "TControl")
        return;
    b.method(cls, "UpdateLayout", [](HostCall& c) {
        obj<C>(c).UpdateLayout();
        return Variant();
    });
    // Gives the script value of the control that Init returns.
    b.method(cls, "Init", [](HostCall& c) { return obj<C>(c).Init()->scriptValue(); });
    b.event(cls, "onClick", eventSetter(&C::setOnClick));
    b.event(cls, "onContextMenu", eventSetter(&C::setOnContextMenu));
}

void ControlsApi::bindConstructors(ApiBindings& b) const
{
    ControlHost* host = m_ports.host;
    // Each control is initialised while the unique_ptr still holds it, so every control the
    // constructors here register has been through Init.
    const auto control = [this](std::unique_ptr<TControl> made) {
        made->Init();
        return adopt(std::move(made));
    };
    // The owner first, then (but for panels) the name; the layout arguments
    // from there on; the event before the tag, the tag last.
    b.method("TButton", "Create", [host, control](HostCall& c) {
        // TButton: 0 owner, 1 caption, 2 to 8 the layout, 9 the event, 10 the tag.
        return control(std::make_unique<TButton>(ownerArg(c), c.args[1].toString(), layoutArgs(c, 2, true, 10),
                                                 procedureArg(c.args[9]), host));
    });
    b.method("TCheckBox", "Create", [host, control](HostCall& c) {
        // TCheckBox: 0 owner, 1 caption, 2 checked, 3 to 9 the layout (enabled at 9), 10 the
        // event, 11 the tag.
        return control(std::make_unique<TCheckBox>(ownerArg(c), c.args[1].toString(), c.args[2].toBool(),
                                                   layoutArgs(c, 3, true, 11), procedureArg(c.args[10]), host));
    });
    b.method("TLabel", "Create", [host, control](HostCall& c) {
        // TLabel takes no event and no enabled: layout from 2 to 7, tag at 8.
        return control(std::make_unique<TLabel>(ownerArg(c), c.args[1].toString(), layoutArgs(c, 2, false, 8), host));
    });
    b.method("TPanel", "Create", [host, control](HostCall& c) {
        // A panel has no name: width at 1 up to enabled at 7, tag at 8, no event.
        return control(std::make_unique<TPanel>(ownerArg(c), layoutArgs(c, 1, true, 8), host));
    });
    b.method("THTMLViewer", "Create", [host, control](HostCall& c) {
        // THTMLViewer takes no event: layout from 2 to 8, tag at 9.
        return control(
            std::make_unique<THTMLViewer>(ownerArg(c), c.args[1].toString(), layoutArgs(c, 2, true, 9), host));
    });
    // The null pointer argument only names T; every class built through withEvent takes TButton's
    // argument order, event at 9 and tag at 10.
    const auto withEvent = [host, control]<typename T>(T*) {
        return [host, control](HostCall& c) {
            return control(std::make_unique<T>(ownerArg(c), c.args[1].toString(), layoutArgs(c, 2, true, 10),
                                               procedureArg(c.args[9]), host));
        };
    };
    b.method("TEdit", "Create", withEvent(static_cast<TEdit*>(nullptr)));
    b.method("TMemo", "Create", withEvent(static_cast<TMemo*>(nullptr)));
    b.method("TDateEdit", "Create", withEvent(static_cast<TDateEdit*>(nullptr)));
    b.method("TComboBox", "Create", withEvent(static_cast<TComboBox*>(nullptr)));
    b.method("TListView", "Create", withEvent(static_cast<TListView*>(nullptr)));
    b.method("TTrackBar", "Create", withEvent(static_cast<TTrackBar*>(nullptr)));

    prop<TButton>(
        b, "TButton", "Cancel", [](TButton& x) { return x.cancel(); },
        [](TButton& x, const Variant& v) { x.setCancel(v.toBool()); });
    prop<TButton>(
        b, "TButton", "Default", [](TButton& x) { return x.isDefault(); },
        [](TButton& x, const Variant& v) { x.setDefault(v.toBool()); });
    prop<TCheckBox>(
        b, "TCheckBox", "Checked", [](TCheckBox& x) { return x.checked(); },
        [](TCheckBox& x, const Variant& v) { x.setChecked(v.toBool()); });
    prop<TLabel>(
        b, "TLabel", "WordWrap", [](TLabel& x) { return x.wordWrap(); },
        [](TLabel& x, const Variant& v) { x.setWordWrap(v.toBool()); });
    prop<TLabel>(
        b, "TLabel", "Alignment", [](TLabel& x) { return static_cast<int>(x.alignment()); },
        [](TLabel& x, const Variant& v) { x.setAlignment(alignmentArg(v)); });
    b.property(
        "TLabel", "FocusControl",
        [](HostCall& c) {
            TControl* target = obj<TLabel>(c).focusControl();
            return target ? target->scriptValue() : Variant::nil();
        },
        [](HostCall& c) {
            obj<TLabel>(c).setFocusControl(ScriptObjectOf<TControl>(c.script, c.args[0]));
            return Variant();
        });
}

void ControlsApi::bindTextControls(ApiBindings& b) const
{
    // Edits and memos get the same members and events, their receivers read as TTextControl under
    // either class name.
    for (const char* cls : {"TEdit", "TMemo"}) {
        using T = TTextControl;
        prop<T>(
            b, cls, "Alignment", [](T& x) { return static_cast<int>(x.alignment()); },
            [](T& x, const Variant& v) { x.setAlignment(alignmentArg(v)); });
        prop<T>(
            b, cls, "maxLength", [](T& x) { return x.maxLength(); },
            [](T& x, const Variant& v) { x.setMaxLength(ScriptInt(v)); });
        prop<T>(
            b, cls, "Password", [](T& x) { return x.password(); },
            [](T& x, const Variant& v) { x.setPassword(v.toBool()); });
        prop<T>(
            b, cls, "NumbersOnly", [](T& x) { return x.numbersOnly(); },
            [](T& x, const Variant& v) { x.setNumbersOnly(v.toBool()); });
        prop<T>(
            b, cls, "Text", [](T& x) { return x.text(); }, [](T& x, const Variant& v) { x.setText(v.toString()); });
        prop<T>(
            b, cls, "Hint", [](T& x) { return x.hint(); }, [](T& x, const Variant& v) { x.setHint(v.toString()); });
        prop<T>(
            b, cls, "ReadOnly", [](T& x) { return x.readOnly(); },
            [](T& x, const Variant& v) { x.setReadOnly(v.toBool()); });
        b.event(cls, "onChanged", eventSetter(&T::setOnChanged));
        b.event(cls, "onEnter", eventSetter(&T::setOnEnter));
        b.event(cls, "onExit", eventSetter(&T::setOnExit));
    }
    prop<THTMLViewer>(
        b, "THTMLViewer", "Text", [](THTMLViewer& x) { return x.text(); },
        [](THTMLViewer& x, const Variant& v) { x.setText(v.toString()); });
    prop<TDateEdit>(
        b, "TDateEdit", "Text", [](TDateEdit& x) { return x.text(); },
        [](TDateEdit& x, const Variant& v) { x.setText(v.toString()); });
    prop<TDateEdit>(
        b, "TDateEdit", "ReadOnly", [](TDateEdit& x) { return x.readOnly(); },
        [](TDateEdit& x, const Variant& v) { x.setReadOnly(v.toBool()); });
    b.event("TDateEdit", "onChange", eventSetter(&TDateEdit::setOnChange));
}

void ControlsApi::bindLists(ApiBindings& b) const
{
    // Text is given no setter. Items gives the combo box's own items value, and Add returns
    // whatever the combo box's Add returns.
    b.property("TComboBox", "Text", [](HostCall& c) { return Variant(obj<TComboBox>(c).text()); }, {});
    b.property("TComboBox", "Items", [](HostCall& c) { return obj<TComboBox>(c).itemsValue(); });
    prop<TComboBox>(
        b, "TComboBox", "ItemIndex", [](TComboBox& x) { return x.itemIndex(); },
        [](TComboBox& x, const Variant& v) { x.setItemIndex(ScriptInt(v)); });
    b.method("TComboBox", "Add", [](HostCall& c) { return Variant(obj<TComboBox>(c).Add(c.args[0].toString())); });
    b.event("TComboBox", "onSelect", eventSetter(&TComboBox::setOnSelect));

    using L = TListView;
    prop<L>(
        b, "TListView", "ViewStyle", [](L& x) { return static_cast<int>(x.viewStyle()); },
        [](L& x, const Variant& v) {
            const std::int64_t style = v.toInt();
            // Only styles from vsIcon to vsReport pass; anything else throws before the list view
            // is touched.
            if (style < vsIcon || style > vsReport)
                throw TScriptError("Invalid view style: " + std::to_string(style));
            x.setViewStyle(static_cast<TViewStyle>(style));
        });
    prop<L>(
        b, "TListView", "ReadOnly", [](L& x) { return x.readOnly(); },
        [](L& x, const Variant& v) { x.setReadOnly(v.toBool()); });
    prop<L>(
        b, "TListView", "Checkboxes", [](L& x) { return x.checkboxes(); },
        [](L& x, const Variant& v) { x.setCheckboxes(v.toBool()); });
    prop<L>(
        b, "TListView", "ItemIndex", [](L& x) { return x.itemIndex(); },
        [](L& x, const Variant& v) { x.setItemIndex(ScriptInt(v)); });
    b.property("TListView", "Count", [](HostCall& c) { return Variant(obj<L>(c).count()); });
    // Turns an item argument into column texts: an array gives one text per element with nil as an
    // empty string, anything else a single text. Example: ["a", nil, "c"] gives {"a", "", "c"};
    // "x" gives {"x"}.
    const auto texts = [](const Variant& item) {
        std::vector<std::string> out;
        if (item.isArray())
            for (const Variant& v : item.items())
                out.push_back(v.isNullish() ? std::string() : v.toString());
        else
            out.push_back(item.toString());
        return out;
    };
    b.method("TListView", "Add", [texts](HostCall& c) {
        // Arguments: the texts, an object stored with the item, and a TBitMapImage for its
        // picture.
        return Variant(obj<L>(c).Add(texts(c.args[0]), ScriptObjectOf(c.script, c.args[1]),
                                     ScriptObjectOf<TBitMapImage>(c.script, c.args[2])));
    });
    b.method("TListView", "BeginUpdate", [](HostCall& c) {
        obj<L>(c).BeginUpdate();
        return Variant();
    });
    b.method("TListView", "EndUpdate", [](HostCall& c) {
        obj<L>(c).EndUpdate();
        return Variant();
    });
    b.method("TListView", "Clear", [](HostCall& c) {
        obj<L>(c).Clear();
        return Variant();
    });
    b.method("TListView", "Delete", [](HostCall& c) {
        obj<L>(c).Delete(ScriptInt(c.args[0]));
        return Variant();
    });
    b.indexed(
        "TListView", "Items", [](HostCall& c) { return Variant(obj<L>(c).item(ScriptInt(c.args[0]))); },
        [texts](HostCall& c) {
            // Items writes take the same text forms as Add, through texts.
            obj<L>(c).setItem(ScriptInt(c.args[0]), texts(c.args[1]));
            return Variant();
        });
    b.indexed(
        "TListView", "Objects",
        [](HostCall& c) {
            QObject* data = obj<L>(c).object(ScriptInt(c.args[0]));
            // The stored QObject need not be a script object; when the cast fails the script reads
            // nil.
            auto* object = qobject_cast<TScriptObject*>(data);
            return object ? object->scriptValue() : Variant::nil();
        },
        [](HostCall& c) {
            obj<L>(c).setObject(ScriptInt(c.args[0]), ScriptObjectOf(c.script, c.args[1]));
            return Variant();
        });
    b.event("TListView", "onSelect", eventSetter(&L::setOnSelect));
    // Clicks on a list view are set through TControl's own onClick setter.
    b.event("TListView", "onClick", eventSetter(&TControl::setOnClick));
    b.event("TListView", "onChecked", eventSetter(&L::setOnChecked));

    prop<TTrackBar>(
        b, "TTrackBar", "Value", [](TTrackBar& x) { return x.value(); },
        [](TTrackBar& x, const Variant& v) { x.setValue(ScriptInt(v)); });
    b.event("TTrackBar", "onChanged", eventSetter(&TTrackBar::setOnChanged));
}

void ControlsApi::bindFocus(ApiBindings& b) const
{
    // A copy of the ports is captured, so the focus lambdas use their own copy of the callbacks.
    const ControlPorts p = m_ports;
    // Only while the window shows and no message box is up; the focus moves
    // after a short pause in speech, so the control's own announcement is heard.
    const auto focus = [p]<typename T>(T*) {
        return [p](HostCall& c) {
            T& control = obj<T>(c);
            // Both callbacks are optional: no mayFocus lets focus move, and a mayFocus that
            // answers false makes the call do nothing and return nil.
            if (p.mayFocus && !p.mayFocus())
                return Variant();
            if (p.delayNextSpeech)
                p.delayNextSpeech();
            control.SetFocus();
            return Variant();
        };
    };
    b.method("TButton", "SetFocus", focus(static_cast<TButton*>(nullptr)));
    b.method("TCheckBox", "SetFocus", focus(static_cast<TCheckBox*>(nullptr)));
    // Edits and memos read their receiver as TTextControl, as bindTextControls does.
    b.method("TEdit", "SetFocus", focus(static_cast<TTextControl*>(nullptr)));
    b.method("TMemo", "SetFocus", focus(static_cast<TTextControl*>(nullptr)));
    b.method("TDateEdit", "SetFocus", focus(static_cast<TDateEdit*>(nullptr)));
    b.method("TComboBox", "SetFocus", focus(static_cast<TComboBox*>(nullptr)));
    b.method("TListView", "SetFocus", focus(static_cast<TListView*>(nullptr)));
}

void ControlsApi::bindMenus(ApiBindings& b) const
{
    prop<TMenuItem>(
        b, "TMenuItem", "Caption", [](TMenuItem& x) { return x.caption(); },
        [](TMenuItem& x, const Variant& v) { x.setCaption(v.toString()); });
    prop<TMenuItem>(
        b, "TMenuItem", "Enabled", [](TMenuItem& x) { return x.enabled(); },
        [](TMenuItem& x, const Variant& v) { x.setEnabled(v.toBool()); });
    prop<TMenuItem>(
        b, "TMenuItem", "Tag", [](TMenuItem& x) { return x.tag(); },
        [](TMenuItem& x, const Variant& v) { x.setTag(ScriptInt(v)); });
    b.property("TMenuItem", "getSelf", [](HostCall& c) { return obj<TMenuItem>(c).scriptValue(); });
    b.event("TMenuItem", "onClick", eventSetter(&TMenuItem::setOnClick));
    b.method("TMenu", "AddSubmenu", [](HostCall& c) {
        TMenu& menu = obj<TMenu>(c);
        // Only a main menu takes submenus; a context menu raises a script error.
        if (menu.menuKind() != TMenu::Kind::MainMenu)
            throw TScriptError("Context menu do not have addSubmenu function!");
        // Arguments: the parent item, the caption, two flags, and an integer last; the new
        // submenu's script value is returned.
        return menu
            .AddSubmenu(ScriptObjectOf<TMenuItem>(c.script, c.args[0]), c.args[1].toString(), c.args[2].toBool(),
                        c.args[3].toBool(), ScriptInt(c.args[4]))
            ->scriptValue();
    });
    const auto addItem = [](bool withAction) {
        // Arguments: 0 parent item, 1 caption, 2 shortcut, 3 procedure, 4 visible, 5 enabled, 6
        // checked, 7 radio, 8 radio index, 9 tag.
        return [withAction](HostCall& c) {
            MenuItemOptions o;
            o.shortCut = c.args[2].toString();
            o.visible = c.args[4].toBool();
            o.enabled = c.args[5].toBool();
            o.checked = c.args[6].toBool();
            o.radio = c.args[7].toBool();
            o.radioIndex = ScriptInt(c.args[8]);
            o.tag = ScriptInt(c.args[9]);
            TMenu& menu = obj<TMenu>(c);
            TMenuItem* parent = ScriptObjectOf<TMenuItem>(c.script, c.args[0]);
            // withAction picks AddItemA over AddItem; both take the same parent, caption,
            // procedure and options.
            TMenuItem* item = withAction ? menu.AddItemA(parent, c.args[1].toString(), procedureArg(c.args[3]), o)
                                         : menu.AddItem(parent, c.args[1].toString(), procedureArg(c.args[3]), o);
            return item->scriptValue();
        };
    };
    b.method("TMenu", "AddItem", addItem(false));
    b.method("TMenu", "AddItemA", addItem(true));
}

} // namespace qv
