/*
 * Builds the phrases the focus monitor speaks for controls, windows, menus and menu entries. Each
 * phrase is a list of parts (name, role word, value or state, and the unavailable word) joined by
 * commas, and empty parts drop out. control() finds a name through a fallback chain. roleWord()
 * and value() test the widget's Qt class from the most specific to the most general, and every
 * fixed word comes from the language callback by key.
 */
#include "app/focus_words.h"

#include "scripthost/controls/accessible_name.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>

#include <vector>

namespace qv {

namespace {

// Empty parts are skipped without leaving a separator: {"Volume", "slider", "80", ""} gives
// "Volume, slider, 80", and all-empty parts give "".
std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += part;
    }
    return out;
}

// The line under the caret: a whole chat history would be far too long.
QString currentLine(const QWidget* widget)
{
    // QPlainTextEdit and QTextEdit are unrelated classes, so each is tried. Any other widget
    // yields an empty line.
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return memo->textCursor().block().text();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        return rich->textCursor().block().text();
    return {};
}

} // namespace

// A single '&' is dropped and "&&" becomes one '&': "Save && &Quit" reads "Save & Quit". A
// trailing lone '&' disappears.
std::string WithoutAccelerators(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out.toStdString();
}

// The order matters. Check boxes and radio buttons are QAbstractButtons, so they come before the
// plain button test, and QTreeView comes before the general item view. A scroll bar is a
// QAbstractSlider, but it is kept from being called a slider.
std::string FocusWords::roleWord(const QWidget* w) const
{
    // Every echo mode other than Normal counts as a password field.
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return word(edit->echoMode() == QLineEdit::Normal ? "_app_role_edit" : "_app_role_password");
    if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return word("_app_role_memo");
    if (qobject_cast<const QComboBox*>(w))
        return word("_app_role_combo");
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return word("_app_role_spin");
    if (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w))
        return word("_app_role_slider");
    if (qobject_cast<const QCheckBox*>(w))
        return word("_app_role_check");
    if (qobject_cast<const QRadioButton*>(w))
        return word("_app_role_radio");
    if (qobject_cast<const QAbstractButton*>(w))
        return word("_app_role_button");
    if (qobject_cast<const QMenuBar*>(w))
        return word("_app_role_menu_bar");
    if (qobject_cast<const QMenu*>(w))
        return word("_app_role_menu");
    if (qobject_cast<const QTabBar*>(w))
        return word("_app_role_tab");
    if (qobject_cast<const QTreeView*>(w))
        return word("_app_role_tree");
    if (qobject_cast<const QAbstractItemView*>(w))
        return word("_app_role_list");
    // A drawing surface (a game board) is a canvas.
    if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
        a && a->role() == QAccessible::Canvas)
        return word("_app_role_canvas");
    // A widget that matches nothing gets no role word, and joined() drops the empty part.
    return {};
}

std::string FocusWords::checkState(bool checked) const
{
    return word(checked ? "_app_checked" : "_app_not_checked");
}

std::string FocusWords::value(const QWidget* w) const
{
    // A field that does not echo normally gives no value, so its text is never spoken.
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->echoMode() == QLineEdit::Normal ? edit->text().toStdString() : std::string();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText().toStdString();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->text().toStdString();
    // A slider is read as its raw integer position. A scroll bar also reaches this branch.
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(w))
        return std::to_string(slider->value());
    // A plain push button has no state to tell.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isCheckable() ? checkState(button->isChecked()) : std::string();
    return currentLine(w).toStdString();
}

std::string FocusWords::control(const QWidget* w, const std::string& name) const
{
    std::string called = name;
    // The name falls back in order: the given name, the field name for controls that show a value,
    // the button caption, the accessible interface's name, and the widget's accessibleName. Each
    // later source is used only while the name is still empty.
    if (called.empty()) {
        if (ShowsValue(w))
            called = FieldName(w).toStdString();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            called = WithoutAccelerators(button->text());
        if (called.empty())
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w)))
                called = a->text(QAccessible::Name).toStdString();
        if (called.empty())
            called = WithoutAccelerators(w->accessibleName());
    }
    // A disabled control adds the unavailable word at the end.
    return joined({called, roleWord(w), value(w), w->isEnabled() ? std::string() : word("_app_unavailable")});
}

std::string FocusWords::window(const QWidget* window) const
{
    // An untitled window is not announced at all.
    if (window->windowTitle().isEmpty())
        return {};
    return joined({window->windowTitle().toStdString(),
                   word(qobject_cast<const QDialog*>(window) ? "_app_role_dialog" : "_app_role_window")});
}

std::string FocusWords::menu(const QMenu* menu) const
{
    return joined({WithoutAccelerators(menu->title()), word("_app_role_menu")});
}

std::string FocusWords::menuItem(const QAction* action) const
{
    // A null action or a separator gives an empty phrase, so nothing is spoken for it.
    if (!action || action->isSeparator())
        return {};
    return joined({WithoutAccelerators(action->text()),
                   word(action->menu() ? "_app_role_submenu" : "_app_role_menu_item"),
                   action->isCheckable() ? checkState(action->isChecked()) : std::string(),
                   action->isEnabled() ? std::string() : word("_app_unavailable")});
}

} // namespace qv
