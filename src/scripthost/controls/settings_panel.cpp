/*
 * Builds the settings rows of a configuration section as script controls. BuildSettingsUI walks
 * the section's parameters, skips hidden ones and calls CreateSettingsRow for each. That function
 * makes a horizontally centred panel for the row and fills it according to the parameter's type.
 * Each row panel is anchored below the panel held in the shared SettingsChain, or at the parent's
 * top for the first row, and then becomes the chain's new last row. Every control goes through
 * makeControl, which initialises it and hands it to the registry under ownerKey. The controls'
 * handlers capture the parameter by reference and write it on every change, so the parameter must
 * outlive its controls.
 */
#include "scripthost/controls/settings_panel.h"

#include "core/config_manager.h"
#include "core/funcs_values.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"

#include <QLineEdit>

#include <memory>

namespace qv {

namespace {

// Creates, lays out and registers one control; the registry owns it.
template <typename T, typename... Args>
T* makeControl(ControlHost& host, const std::string& ownerKey, Args&&... args)
{
    // The raw pointer is taken before ownership moves into the registry, and Init runs before
    // registration, so the caller gets a fully initialised control that the registry owns.
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = made.get();
    made->Init();
    host.registry().add(ownerKey, std::move(made));
    return raw;
}

// Wrap-content size pinned to the parent's top-left corner; used for the first control of a row.
ControlLayout topLeft()
{
    ControlLayout l;
    l.width = lpWrapContent;
    l.height = lpWrapContent;
    l.toParent = PositionSet(PositionBit(rpTop) | PositionBit(rpLeft));
    return l;
}

// Wrap-content size placed right of the anchor with tops aligned, which puts the edit or combo box
// beside its label.
ControlLayout rightOf(TControl* anchor)
{
    ControlLayout l;
    l.width = lpWrapContent;
    l.height = lpWrapContent;
    l.toAnchor = PositionSet(PositionBit(raToRightOf) | PositionBit(raAlignTop));
    l.anchor = anchor;
    return l;
}

struct RowNames {
    std::string label;     // the caption key and name of a number's or list's label
    std::string control;   // of the check box, edit or combo box
    bool ownLabel = false; // "bet" and "dont_show" keep the caption of their key
};

// For a parameter "speed" whose owner's owner is "game", the label is "_speed~config_label_game"
// and the control is "_speed~config_game". An integer "bet" renames only the label to the "_app_"
// form, and a boolean "dont_show" renames only the control. Both then keep the caption of their
// key, so no looked-up text is set on them.
RowNames rowNames(const TConfigParam& param)
{
    const std::string& p = param.Name;
    const std::string& m = param.Owner.Owner.Name;
    RowNames names{"_" + p + "~config_label_" + m, "_" + p + "~config_" + m, false};
    if (p == "bet" && (param.ParamType == cpInt || param.ParamType == cpUint)) {
        names.label = "_app_bet~config_" + m;
        names.ownLabel = true;
    } else if (p == "dont_show" && param.ParamType == cpBool) {
        names.control = "_app_dont_show~config_" + m;
        names.ownLabel = true;
    }
    return names;
}

// The label of a number or list row, named for the control it labels.
TLabel* rowLabel(TConfigParam& param, TPanel& row, ControlHost& host, const std::string& ownerKey,
                 const RowNames& names)
{
    auto* label = makeControl<TLabel>(host, ownerKey, &row, names.label, topLeft(), &host);
    if (!names.ownLabel)
        label->setCaption(SettingsLabelText(param.Name, host));
    return label;
}

TControl* checkBoxRow(TConfigParam& param, TPanel& row, ControlHost& host, const std::string& ownerKey,
                      const RowNames& names)
{
    auto* box = makeControl<TCheckBox>(host, ownerKey, &row, names.control, param.AsBool(), topLeft(),
                                       std::string_view{}, &host);
    if (!names.ownLabel)
        box->setCaption(SettingsLabelText(param.Name, host));
    // Each click writes the box's checked state straight into the parameter.
    box->setOnClick(EventHandler([&param, box](EventArgs&) { param.SetValue(box->checked()); }));
    return box;
}

TControl* numberRow(TConfigParam& param, TPanel& row, ControlHost& host, const std::string& ownerKey,
                    const RowNames& names)
{
    TLabel* label = rowLabel(param, row, host, ownerKey, names);
    auto* edit = makeControl<TEdit>(host, ownerKey, &row, names.control, rightOf(label), std::string_view{}, &host);
    // Unsigned parameters are read through AsUint and all others through AsInt.
    edit->setText(param.ParamType == cpUint ? std::to_string(param.AsUint()) : std::to_string(param.AsInt()));
    if (param.Name == "bet")
        edit->setNumbersOnly(true);
    label->setFocusControl(edit); // names the edit for screen readers
    // Every text change writes the parameter, and TextToInt is given the parameter's default, as
    // an integer, as its fallback.
    edit->setOnChanged(EventHandler([&param, edit](EventArgs&) {
        const auto fallback = static_cast<std::int32_t>(ConfigValueAsInteger(param.DefaultValue));
        param.SetValue(TextToInt(edit->text(), fallback));
    }));
    return edit;
}

TControl* listRow(TConfigParam& param, TPanel& row, ControlHost& host, const std::string& ownerKey,
                  const RowNames& names)
{
    TLabel* label = rowLabel(param, row, host, ownerKey, names);
    auto* combo =
        makeControl<TComboBox>(host, ownerKey, &row, names.control, rightOf(label), std::string_view{}, &host);
    // The enumeration's items are filled before EnumItems is read. The stored value is an index
    // into them and is selected only when in range; otherwise the combo box keeps the index it was
    // made with.
    param.FillEnumItems();
    for (const std::string& item : param.EnumItems)
        combo->Add(item);
    const std::int32_t index = param.AsInt();
    if (index >= 0 && index < static_cast<std::int32_t>(param.EnumItems.size()))
        combo->setItemIndex(index);
    label->setFocusControl(combo); // names the combo box, not its current item
    combo->setOnSelect(EventHandler([&param, combo](EventArgs&) {
        // A negative index, meaning no selection, writes nothing.
        if (combo->itemIndex() >= 0)
            param.SetValue(static_cast<std::int32_t>(combo->itemIndex()));
    }));
    return combo;
}

} // namespace

// Keys are tried in order, and lookupCaption returning the key itself counts as no text. For
// "speed" the keys are "speed", then "_speed", then "_app_speed", and failing all three the result
// is "speed".
std::string SettingsLabelText(const std::string& name, ControlHost& host)
{
    for (const std::string& key : {name, "_" + name, "_app_" + name}) {
        std::string text = host.lookupCaption(key);
        if (text != key)
            return text;
    }
    return name;
}

void CreateSettingsRow(TConfigParam& param, TControl& parent, ControlHost& host, const std::string& ownerKey,
                       bool first, SettingsChain& chain)
{
    // The first row goes to the parent's top. Later rows go below chain.last when it still exists
    // and is not disposed, and otherwise get no vertical anchor.
    ControlLayout rowLayout;
    rowLayout.width = lpWrapContent;
    rowLayout.height = lpWrapContent;
    rowLayout.toParent = PositionBit(rpCenterHorizontal);
    if (first) {
        rowLayout.toParent = PositionSet(rowLayout.toParent | PositionBit(rpTop));
    } else if (chain.last && !chain.last->isDisposed()) {
        rowLayout.toAnchor = PositionBit(raBelow);
        rowLayout.anchor = chain.last.data();
    }
    auto* row = makeControl<TPanel>(host, ownerKey, &parent, rowLayout, &host);
    // The new row becomes the anchor for the next one, including across later calls that share the
    // chain.
    chain.last = row;

    const RowNames names = rowNames(param);
    TControl* control = nullptr;
    switch (param.ParamType) {
    case cpBool:
        control = checkBoxRow(param, *row, host, ownerKey, names);
        break;
    case cpInt:
    case cpUint:
        control = numberRow(param, *row, host, ownerKey, names);
        break;
    case cpEnum:
        control = listRow(param, *row, host, ownerKey, names);
        break;
    // Float, string and set parameters get an empty panel, which still becomes the chain's last
    // row.
    case cpFloat:
    case cpStr:
    case cpSet:
        break; // the row stays empty
    }
    // OnVisualization is called only with a control that was made, never for an empty row.
    if (control && param.OnVisualization)
        param.OnVisualization(control);
}

void BuildSettingsUI(TConfigSection& section, TControl& parent, ControlHost& host, const std::string& ownerKey,
                     bool first, SettingsChain& chain)
{
    // Only the first visible parameter takes `first`; hidden parameters neither make rows nor
    // consume it.
    bool firstRow = first;
    for (int i = 0; i < section.Count(); ++i) {
        TConfigParam& param = section.Param(i);
        if (!param.Visible)
            continue;
        CreateSettingsRow(param, parent, host, ownerKey, firstRow, chain);
        firstRow = false;
    }
}

} // namespace qv
