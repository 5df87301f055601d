// What qv's own voice says of a control when no screen reader runs: the focus
// monitor is then the user's only screen reader, so every control that takes
// the focus is told by its name, the word for its role, and its value or
// state ("Password, password edit", "Remember password, check box, checked",
// "Volume, slider, 80"). The words are language texts.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace qv {

class FocusWords {
public:
    using LangText = std::function<std::string(const std::string& key)>;
    explicit FocusWords(LangText lang)
        : m_lang(std::move(lang))
    { }

    // name: what the control is called (empty: its accessible name).
    std::string control(const QWidget* widget, const std::string& name = {}) const;
    // A window's title and its role word, said when the focus enters it.
    std::string window(const QWidget* window) const;
    // A menu that opens: its title and the role word.
    std::string menu(const QMenu* menu) const;
    // A highlighted menu entry: its caption, the role word and its state.
    std::string menuItem(const QAction* action) const;
    // The state of a check box or radio button, or a toggling button.
    std::string checkState(bool checked) const;
    // Only the value or state part, after a change while the control has the focus.
    std::string value(const QWidget* widget) const;

private:
    std::string word(const char* key) const { return m_lang(key); }
    std::string roleWord(const QWidget* widget) const;

    LangText m_lang;
};

// A caption as it reads: accelerator marks removed ("&Save" -> "Save", "&&" -> "&").
std::string WithoutAccelerators(const QString& caption);

} // namespace qv
