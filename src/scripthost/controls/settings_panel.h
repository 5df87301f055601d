// The settings rows of a configuration section: for every parameter shown in
// settings, one row of script controls inside a parent control (a check box
// for a boolean, a label and an edit for a number, a label and a combo box for
// a list). Editing a control writes the parameter at once, so read-only rules
// and change handlers apply as for any other write.
#pragma once

#include <QPointer>

#include <string>

namespace qv {

class ControlHost;
class TConfigParam;
class TConfigSection;
class TControl;

// Where the next row goes: below the row built last for the same
// configuration, across sections and calls.
struct SettingsChain {
    QPointer<TControl> last;
};

// The controls are registered under ownerKey (the interface's unique name),
// so they are freed with the interface. first puts the first row at the
// parent's top; otherwise it goes below chain.last.
void BuildSettingsUI(TConfigSection& section, TControl& parent, ControlHost& host, const std::string& ownerKey,
                     bool first, SettingsChain& chain);

// One row for one parameter (built for any parameter, shown or not).
void CreateSettingsRow(TConfigParam& param, TControl& parent, ControlHost& host, const std::string& ownerKey,
                       bool first, SettingsChain& chain);

// The caption of a parameter's row: the first of name, "_" + name and
// "_app_" + name that has a text; else the name itself.
std::string SettingsLabelText(const std::string& name, ControlHost& host);

} // namespace qv
