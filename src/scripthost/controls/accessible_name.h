// What a screen reader calls a field a script made (an edit, memo, combo box,
// list view, date edit or slider). Buttons, check boxes and labels are named by
// their caption; a field's caption is its text, which a screen reader reads as
// the field's value, so the field needs a name of its own.
#pragma once

#include <QString>

#include <functional>

class QLabel;
class QObject;
class QWidget;

namespace qv {

struct AccessibleNameSources {
    QString label;   // the text of the label that focuses the field
    QString keyText; // the language text of the field's caption key, when it has one
    QString value;   // what the field shows: its text or its current item
    QString hint;
};

// The label first, then the caption key's text unless the field shows that very
// text as its value (it would be read twice), then the hint.
QString ChooseAccessibleName(const AccessibleNameSources& sources);

// True for the widgets that show a value and so need a name besides it.
bool ShowsValue(const QWidget* widget);

// The text or current item a value widget shows.
QString ShownValue(const QWidget* widget);

// The label among the widget's siblings whose focus control it is, if any.
const QLabel* FocusingLabel(const QWidget* widget);

// The name the rule above gives any value widget, script-made or not: the
// accessible name set on it, else the label that focuses it, else its hint;
// never what it shows (the toolkit's own combo box names itself by its item).
QString FieldName(const QWidget* widget);

// Calls `changed` whenever the value a widget shows changes.
void OnShownValueChanged(QWidget* widget, QObject* context, std::function<void()> changed);

} // namespace qv
