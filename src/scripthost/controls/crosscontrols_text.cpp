/*
 * Implements the text-based script controls (single-line edit, memo, date edit and HTML viewer)
 * over Qt widgets reached through native(). TTextControl is the shared base of edit and memo. Its
 * nativeEvent turns focus, left-button release, key presses and tooltip requests into script
 * events or custom handling. Its keyDown lets a script handler swallow a key, or replace it by
 * sending a new key event to the widget. For both edit and memo a length limit of 0 means no
 * limit, and the memo trims its own text after each change.
 */
#include "scripthost/controls/crosscontrols_text.h"

#include "scripthost/controls/bounded_html.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/control_names_p.h"
#include "scripthost/controls/key_codes.h"
#include "scripthost/controls/password_events.h"
#include "scripthost/controls/readable_line_edit.h"
#include "scripthost/controls/tab_selection.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>

#include <array>
#include <climits>

namespace qv {

namespace {

// taLeft, and any value other than taRight or taCenter, map to left.
Qt::Alignment toQt(TAlignment a)
{
    return a == taRight ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
}

// A browser that loads nothing: no image, style sheet or page from anywhere.
class OfflineBrowser final : public QTextBrowser {
public:
    // Every resource request gets an empty result, so images and style sheets named in the HTML
    // are never fetched.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

TTextControl::TTextControl(ControlOwner owner, QWidget* native, std::string_view name, const ControlLayout& layout,
                           std::string_view onChanged, ControlHost* host)
    : TControl(owner, native, name, layout, host)
{
    m_onChanged = bindEvent(onChanged);
}

std::string TTextControl::hint() const
{
    return native() ? native()->toolTip().toStdString() : std::string();
}

void TTextControl::setHint(const std::string& hint)
{
    if (!native())
        return;
    native()->setToolTip(QString::fromStdString(hint));
    // The same text becomes the tooltip and the accessible description, so screen readers hear
    // what the pointer shows.
    native()->setAccessibleDescription(QString::fromStdString(hint));
    refreshAccessibleName();
}

void TTextControl::SetFocus()
{
    if (native())
        native()->setFocus(Qt::OtherFocusReason);
}

bool TTextControl::nativeEvent(QEvent* event)
{
    // Returning true consumes the event; the focus and click cases return false, so the widget
    // still handles them.
    switch (event->type()) {
    case QEvent::FocusIn:
        fire(m_onEnter);
        break;
    case QEvent::FocusOut:
        fire(m_onExit);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ClickGuard();
        break;
    case QEvent::KeyPress:
        return keyDown(*static_cast<QKeyEvent*>(event));
    case QEvent::ToolTip:
        return showHint(*static_cast<QHelpEvent*>(event));
    default:
        break;
    }
    return false;
}

// The toolkit would lay out a hint that looks like HTML as rich text; a hint
// is shown as written.
bool TTextControl::showHint(const QHelpEvent& event)
{
    const QString hint = native() ? native()->toolTip() : QString();
    // An empty hint is left to default handling.
    if (hint.isEmpty())
        return false;
    // convertFromPlainText escapes markup, so a hint such as <b>x</b> shows its angle brackets.
    QToolTip::showText(event.globalPos(), Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal), native());
    return true;
}

bool TTextControl::keyDown(const QKeyEvent& event)
{
    // A running screen reader's own key (its where-am-I on the keypad's
    // Enter) is neither the script's nor the field's.
    if (IsScreenReaderKey(event) && host() && host()->readerReadsScreen())
        return true;
    const int code = ScriptKeyCode(event.key());
    // With no handler, a key sent by this method itself, or a key with no script code, the field
    // handles the event untouched.
    if (!m_onKeyDown || m_replacingKey || code == 0)
        return false;
    // The handler gets the script code and may write a new one into its first argument; a first
    // argument of any other type leaves the key as it was.
    const EventArgs after = fire(m_onKeyDown, {std::int32_t{code}});
    const auto* changed = after.empty() ? nullptr : std::get_if<std::int32_t>(&after.front());
    const int key = changed ? *changed : code;
    // If the key is unchanged and the control is alive, the field gets the original event.
    if (key == code && !isDisposed())
        return false;
    // Swallowed (Key 0, a key without a Qt counterpart, or the field freed
    // itself), or replaced by the key the script chose.
    const int qtKey = QtKeyOfScriptCode(key);
    if (key == 0 || qtKey == 0 || isDisposed() || !native())
        return true;
    QString text;
    // Only space, digits and letters carry text, and a letter is lower case unless Shift is held:
    // replacing with 'A' without Shift types a.
    if (key == ' ' || (key >= '0' && key <= '9'))
        text = QChar(key);
    else if (key >= 'A' && key <= 'Z')
        text = (event.modifiers() & Qt::ShiftModifier) ? QChar(key) : QChar(key).toLower();
    QKeyEvent replacement(QEvent::KeyPress, qtKey, event.modifiers(), text);
    // The flag stops the handler from running again for the key this method sends.
    m_replacingKey = true;
    QCoreApplication::sendEvent(native(), &replacement);
    m_replacingKey = false;
    return true;
}

TEdit::TEdit(ControlOwner owner, std::string_view name, const ControlLayout& layout, std::string_view onChanged,
             ControlHost* host)
    : TTextControl(owner, new QLineEdit, name, layout, onChanged, host)
{
    markKind();
    // 0 removes the length limit.
    setMaxLength(0);
    SelectOnTabAfterFocus(*edit());
    // Read whole: reached by Tab, its selected text is read with it.
    MakeLineEditReadable(*edit());
    connect(edit(), &QLineEdit::textChanged, this, &TEdit::changed);
}

QLineEdit* TEdit::edit() const
{
    return static_cast<QLineEdit*>(native());
}

TAlignment TEdit::alignment() const
{
    if (!edit())
        return taLeft;
    const auto a = edit()->alignment();
    // Right wins over center when both bits are set.
    return (a & Qt::AlignRight) ? taRight : (a & Qt::AlignHCenter) ? taCenter : taLeft;
}

void TEdit::setAlignment(TAlignment alignment)
{
    if (edit())
        edit()->setAlignment(toQt(alignment) | Qt::AlignVCenter);
}

void TEdit::setMaxLength(int length)
{
    // A negative length clamps to 0, so -5 becomes 0, which gives QLineEdit its largest limit;
    // QLineEdit cuts existing text that is longer than a new limit.
    m_maxLength = std::max(0, length);
    if (edit())
        edit()->setMaxLength(m_maxLength == 0 ? INT_MAX : m_maxLength);
}

void TEdit::setPassword(bool password)
{
    m_password = password;
    if (!edit())
        return;
    if (password)
        KeepPasswordOffTheBus(*edit());
    edit()->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // "*" for every character, whatever the style would show.
    edit()->setStyleSheet(password ? QStringLiteral("QLineEdit { lineedit-password-character: 42; }") : QString());
}

void TEdit::setNumbersOnly(bool on)
{
    m_numbersOnly = on;
    if (!edit())
        return;
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // The validator is parented to the edit, and [0-9]* also accepts an empty field; turning the
    // option off removes the validator.
    edit()->setValidator(on ? new QRegularExpressionValidator(digits, edit()) : nullptr);
}

bool TEdit::readOnly() const
{
    return edit() && edit()->isReadOnly();
}

void TEdit::setReadOnly(bool readOnly)
{
    if (edit())
        edit()->setReadOnly(readOnly);
}

int TEdit::caretPosition() const
{
    return edit() ? edit()->cursorPosition() : 0;
}

int TEdit::selectionLength() const
{
    // Counted in UTF-16 units, as QString stores text.
    return edit() ? static_cast<int>(edit()->selectedText().size()) : 0;
}

TMemo::TMemo(ControlOwner owner, std::string_view name, const ControlLayout& layout, std::string_view onChanged,
             ControlHost* host)
    : TTextControl(owner, new QPlainTextEdit, name, layout, onChanged, host)
{
    markKind();
    // Tab leaves the memo, as in the rest of the form.
    memo()->setTabChangesFocus(true);
    // Limits are applied before the change event, so the handler sees the trimmed text.
    connect(memo(), &QPlainTextEdit::textChanged, this, [this] {
        enforceLimits();
        changed();
    });
}

QPlainTextEdit* TMemo::memo() const
{
    return static_cast<QPlainTextEdit*>(native());
}

void TMemo::setAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    if (!memo())
        return;
    // The option applies to the whole document, so every paragraph takes the same alignment.
    QTextOption option = memo()->document()->defaultTextOption();
    option.setAlignment(toQt(alignment));
    memo()->document()->setDefaultTextOption(option);
}

void TMemo::setMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    // Applied to the current text at once, not only to later typing.
    enforceLimits();
}

void TMemo::enforceLimits()
{
    if (!memo() || m_maxLength == 0)
        return;
    const QString text = memo()->toPlainText();
    if (text.size() <= m_maxLength)
        return;
    // Blocked so that the trimming raises no textChanged and does not re-enter; the caller fires
    // changed() once. Example: with a limit of 5, pasting to get abcdefg leaves abcde with the
    // caret at the end. setPlainText also clears the undo history.
    QSignalBlocker block(memo());
    memo()->setPlainText(text.left(m_maxLength));
    memo()->moveCursor(QTextCursor::End);
}

bool TMemo::readOnly() const
{
    return memo() && memo()->isReadOnly();
}

void TMemo::setReadOnly(bool readOnly)
{
    if (memo())
        memo()->setReadOnly(readOnly);
}

TDateEdit::TDateEdit(ControlOwner owner, std::string_view name, const ControlLayout& layout, std::string_view onChange,
                     ControlHost* host)
    : TControl(owner, new QDateEdit, name, layout, host)
{
    markKind();
    dateEdit()->setCalendarPopup(true);
    // Dates show year, month, day, and text() returns them in that form.
    dateEdit()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_onChange = bindEvent(onChange);
    connect(dateEdit(), &QDateEdit::dateChanged, this, [this] { guardedFire(m_onChange); });
}

QDateEdit* TDateEdit::dateEdit() const
{
    return static_cast<QDateEdit*>(native());
}

std::string TDateEdit::text() const
{
    return dateEdit() ? dateEdit()->text().toStdString() : std::string();
}

void TDateEdit::setText(const std::string& text)
{
    struct Shape {
        std::string_view shape;
        const char* format;
    };
    static constexpr std::array<Shape, 5> Shapes = {{
        {"cccc-cc-cc", "yyyy-MM-dd"},
        {"cc-cc-cccc", "dd-MM-yyyy"},
        {"cc/cc/cccc", "dd/MM/yyyy"},
        {"cccc/cc/cc", "yyyy/MM/dd"},
        {"cc.cc.cccc", "dd.MM.yyyy"},
    }};
    // Every candidate shape is ten characters long, and only the first ten characters of text are
    // parsed; a text matching no shape leaves the date unchanged and raises no error.
    const std::string shape = controls_p::DigitShape(text);
    for (const Shape& s : Shapes) {
        if (shape != s.shape)
            continue;
        const QString digits = QString::fromStdString(text.substr(0, 10));
        const QDate date = QDate::fromString(digits, QLatin1String(s.format));
        // A text of the right shape but with an impossible day or month is a script error.
        if (!date.isValid())
            throw TScriptError("Invalid date: \"" + text + "\"");
        if (dateEdit())
            dateEdit()->setDate(date);
        return;
    }
}

bool TDateEdit::readOnly() const
{
    return dateEdit() && dateEdit()->isReadOnly();
}

void TDateEdit::setReadOnly(bool readOnly)
{
    if (dateEdit())
        dateEdit()->setReadOnly(readOnly);
}

void TDateEdit::SetFocus()
{
    if (native())
        native()->setFocus(Qt::OtherFocusReason);
}

THTMLViewer::THTMLViewer(ControlOwner owner, std::string_view name, const ControlLayout& layout, ControlHost* host)
    : TControl(owner, new OfflineBrowser, name, layout, host)
{
    markKind();
    // Links neither navigate nor open on their own; anchorClicked hands them to the host.
    browser()->setOpenLinks(false);
    browser()->setOpenExternalLinks(false);
    browser()->setTabChangesFocus(true);
    browser()->setFocusPolicy(Qt::StrongFocus);
    // A scroll bar that came with a long document would narrow the page and
    // have it all laid out again.
    browser()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(browser(), &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (this->host())
            this->host()->openUrl(url);
    });
}

QTextBrowser* THTMLViewer::browser() const
{
    return static_cast<QTextBrowser*>(native());
}

void THTMLViewer::setText(const std::string& html)
{
    m_source = html;
    if (!browser())
        return;
    BoundedHtml bounded = BoundHtml(html);
    if (!bounded.cuts.empty())
        writeLog("HTML viewer " + GetName() + ": the document was held to what can be shown at once: " + bounded.cuts);
    // Only the bounded HTML reaches the widget, while m_source keeps the full text as given.
    browser()->setHtml(QString::fromStdString(bounded.html));
}

void THTMLViewer::SetFocus()
{
    if (native())
        native()->setFocus(Qt::OtherFocusReason);
}

} // namespace qv
