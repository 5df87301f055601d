#include "app/app_monitor.h"

#include "audio/screenreader.h"
#include "core/funcs_text.h"
#include "core/guarded_call.h"
#include "core/log.h"
#include "scripthost/controls/accessible_name.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <exception>

namespace qv {

namespace {

constexpr const char* KindProperty = "qvControlKind";

FocusKind qtKind(const QWidget* w)
{
    if (qobject_cast<const QTreeView*>(w))
        return FocusKind::TreeView;
    if (qobject_cast<const QLineEdit*>(w)) {
        const QWidget* p = w->parentWidget();
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return FocusKind::EditButtonPart;
        return FocusKind::Edit;
    }
    if (qobject_cast<const QComboBox*>(w))
        return FocusKind::ComboBox;
    if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return FocusKind::Memo;
    if (qobject_cast<const QAbstractSlider*>(w))
        return FocusKind::TrackBar;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (!b->icon().isNull())
            return FocusKind::BitButton;
        if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))
            return FocusKind::Button;
    }
    return FocusKind::Other;
}

// The kinds named by their hint or label.
bool isField(FocusKind kind)
{
    return kind == FocusKind::EditButtonPart || kind == FocusKind::Edit || kind == FocusKind::ComboBox
           || kind == FocusKind::Memo || kind == FocusKind::TrackBar;
}

QString captionOf(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    const QVariant text = w->property("text");
    return text.isValid() ? text.toString() : w->property("caption").toString();
}

} // namespace

TAppMonitor::TAppMonitor(ScreenReader& reader, LangText lang, QObject* parent, const SteadyClock& clock)
    : QObject(parent)
    , m_reader(reader)
    , m_lang(lang ? std::move(lang) : [](const std::string& key) { return key; })
    , m_words(m_lang)
    , m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] { guardedCall("focus: SpeechTimer", [this] { SpeechTimer(); }); });
    m_reader.setDelayer(
        [this](const std::string& text, bool interrupt, int ms, bool keep) { DelaySpeech(text, interrupt, ms, keep); });
    m_reader.setEchoFilter([this](const std::string& text) { return ReaderSaysItself(text); });
}

TAppMonitor::~TAppMonitor()
{
    m_timer.stop();
    m_reader.setDelayer({});
    m_reader.setEchoFilter({});
    if (qApp)
        qApp->removeEventFilter(this);
    unhookTree();
    unhookControl();
}

void TAppMonitor::Start()
{
    m_pending.clear();
    unhookTree();
    disconnect(m_focusConnection);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        guardedCall("focus: ActiveControlChange", [this, now] { ActiveControlChange(now); });
    });
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this); // menus open without a focus change
}

// A newer delayed text replaces the waiting one, unless that is a line (a move,
// a game's start): lines are all said, in order, the newer text after them.
void TAppMonitor::DelaySpeech(const std::string& text, bool interrupt, int intervalMs, bool keep)
{
    std::erase_if(m_pending, [](const Pending& p) { return !p.keep; });
    m_pending.push_back({text, interrupt, keep});
    m_timer.start(intervalMs);
}

void TAppMonitor::SpeechTimer()
{
    m_timer.stop();
    const std::vector<Pending> pending = std::exchange(m_pending, {});
    for (const Pending& p : pending)
        m_reader.Speak(p.text, p.interrupt);
}

void TAppMonitor::setFocusKind(QWidget* widget, FocusKind kind)
{
    if (widget)
        widget->setProperty(KindProperty, static_cast<int>(kind));
}

FocusKind TAppMonitor::kindOf(const QWidget* widget) const
{
    const QVariant set = widget->property(KindProperty);
    if (set.isValid())
        return static_cast<FocusKind>(set.toInt());
    for (const auto& resolve : m_resolvers) {
        if (auto kind = resolve(widget))
            return *kind;
    }
    return qtKind(widget);
}

void TAppMonitor::speak(const std::string& text)
{
    if (!text.empty())
        m_reader.Speak(text, true);
}

void TAppMonitor::ActiveControlChange(QWidget* control)
{
    if (!control) {
        // The focus left the list for none (a page going away): its rows,
        // changed by others, are no longer the user's.
        unhookTree();
        unhookControl();
        return;
    }
    m_lastFocus = control;
    if (qobject_cast<QMenu*>(control))
        return; // a popup menu is told as it shows and by its entries; it is no window of its own
    const bool enteredWindow = control->window() != m_lastWindow;
    if (enteredWindow)
        noteWindow(control->window());
    m_lastWindow = control->window();
    FocusKind kind = kindOf(control);
    if (kind == FocusKind::Grid) {
        // Boards speak for themselves; a list left for one says no more. A
        // board with no region focused yet is told by its name and role.
        unhookTree();
        unhookControl();
        QAccessibleInterface* board = QAccessible::queryAccessibleInterface(control);
        if (readerReads()) {
            // The reader reads the board and where its focus is now, also
            // when it read them before (the window was left and entered again).
            m_readable.clear();
            sampleReadable();
        } else if (board && !board->focusChild()) {
            std::string said = enteredWindow ? m_words.window(control->window()) : std::string();
            const std::string words = m_words.control(control);
            speak(said + (said.empty() || words.empty() ? "" : ". ") + words);
        }
        return;
    }
    if (kind == FocusKind::EditButtonPart && control->parentWidget())
        control = control->parentWidget();
    unhookTree();
    unhookControl();
    if (readerReads()) {
        sampleReadable(); // what the reader reads of this control was just read
        announceForReader(control, kind);
    } else {
        announceSelfVoiced(control, kind, enteredWindow);
    }
}

// What the reader would miss: the hint or label of a field the toolkit names
// otherwise, a glyph button's caption, a tree's expanded state, a combo box's
// new item. What it reads by itself is taken out by ReaderSaysItself.
void TAppMonitor::announceForReader(QWidget* control, FocusKind kind)
{
    if (isField(kind))
        speak(editAnnouncement(control));
    switch (kind) {
    case FocusKind::BitButton: {
        const std::string caption = WithoutAccelerators(captionOf(control));
        speak(caption.empty() ? control->objectName().toStdString() : caption);
        break;
    }
    case FocusKind::Button: {
        const QString caption = captionOf(control).trimmed();
        if (caption.isEmpty() || caption == QLatin1String("..."))
            speak(control->objectName().toStdString());
        break;
    }
    default:
        break;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control))
        hookCombo(combo);
    if (kind == FocusKind::TreeView)
        if (auto* tree = qobject_cast<QTreeView*>(control))
            hookTree(tree);
}

// Our own voice is the only reader: the window when the focus entered another
// one, then the control's name, role and value or state; a tree says its item.
void TAppMonitor::announceSelfVoiced(QWidget* control, FocusKind kind, bool enteredWindow)
{
    std::string said;
    if (enteredWindow)
        said = m_words.window(control->window());
    std::string name = isField(kind) ? editAnnouncement(control) : std::string();
    switch (kind) {
    case FocusKind::BitButton:
    case FocusKind::Button: {
        const QString caption = captionOf(control).trimmed();
        if (caption.isEmpty() || caption == QLatin1String("..."))
            name = WithoutAccelerators(control->accessibleName());
        if (name.empty() && (caption.isEmpty() || caption == QLatin1String("...")))
            name = control->objectName().toStdString();
        break;
    }
    default:
        break;
    }
    const std::string words = m_words.control(control, name);
    if (!words.empty())
        said += (said.empty() ? "" : ". ") + words;
    if (kind == FocusKind::TreeView) {
        if (auto* tree = qobject_cast<QTreeView*>(control)) {
            hookTree(tree, said);
            return;
        }
    }
    if (auto* bar = qobject_cast<QMenuBar*>(control)) {
        if (const std::string item = m_words.menuItem(bar->activeAction()); !item.empty())
            said += (said.empty() ? "" : ", ") + item;
        m_controlConnections.push_back(connect(bar, &QMenuBar::hovered, this, [this](QAction* action) {
            guardedCall("focus: MenuBarItem", [this, action] { speak(m_words.menuItem(action)); });
        }));
    }
    speak(said);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        hookCombo(combo);
    else
        hookValue(control);
}

// The hint when there is one, else the caption of the label that names this
// control among its parent's children.
std::string TAppMonitor::editAnnouncement(const QWidget* control) const
{
    const QString hint = control->toolTip();
    if (!hint.isEmpty())
        return hint.toStdString();
    const QLabel* label = FocusingLabel(control);
    return label ? WithoutAccelerators(label->text()) : std::string();
}

// Screen readers do not hear a combo box change its item through the
// accessibility bus of this toolkit: the new item is said while it has the focus.
void TAppMonitor::hookCombo(QComboBox* combo)
{
    m_controlConnections.push_back(connect(combo, &QComboBox::currentTextChanged, this, [this](const QString& item) {
        guardedCall("focus: ComboChange", [this, &item] {
            if (!item.isEmpty())
                speak(item.toStdString());
        });
    }));
}

// Without a reader nobody tells a check box's new state or a slider's new
// value while it has the focus.
void TAppMonitor::hookValue(QWidget* control)
{
    const auto sayValue = [this, control] {
        guardedCall("focus: ValueChange", [this, control] { speak(m_words.value(control)); });
    };
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable())
        m_controlConnections.push_back(connect(button, &QAbstractButton::toggled, this, sayValue));
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        m_controlConnections.push_back(connect(slider, &QAbstractSlider::valueChanged, this, sayValue));
}

void TAppMonitor::unhookControl()
{
    for (const auto& c : m_controlConnections)
        disconnect(c);
    m_controlConnections.clear();
}

// Menus pop up without a focus change of their own: their highlighted entry
// is told while they show, when no reader reads it.
bool TAppMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            auto hooked = m_menuConnections.find(menu);
            if (hooked != m_menuConnections.end()) {
                disconnect(hooked->second);
                m_menuConnections.erase(hooked);
            }
            if (event->type() == QEvent::Show)
                guardedCall("focus: MenuShown", [this, menu] { hookMenu(menu); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void TAppMonitor::hookMenu(QMenu* menu)
{
    if (!readerReads())
        speak(m_words.menu(menu));
    m_menuConnections[menu] = connect(menu, &QMenu::hovered, this, [this](QAction* action) {
        guardedCall("focus: MenuItem", [this, action] {
            if (!readerReads())
                speak(m_words.menuItem(action));
        });
    });
    connect(
        menu, &QObject::destroyed, this, [this, menu] { m_menuConnections.erase(menu); }, Qt::UniqueConnection);
}

namespace {

std::string normalised(const QString& text)
{
    return text.simplified().toStdString();
}

void addName(std::vector<std::string>& out, QAccessibleInterface* a)
{
    if (a)
        out.push_back(normalised(a->text(QAccessible::Name)));
}

} // namespace

// The texts a screen reader reads of the focus and of the window it entered;
// each keeps the time it first appeared, so that a text asked for again later
// (the user's key to repeat it) is still said.
// A reader reads a window's title when the focus enters it, and a dialog's
// description (a message window's text) with it; not their later changes.
void TAppMonitor::noteWindow(const QWidget* window)
{
    m_windowTexts.clear();
    if (!window)
        return;
    m_windowTexts.push_back(normalised(window->windowTitle()));
    if (qobject_cast<const QDialog*>(window))
        m_windowTexts.push_back(normalised(window->accessibleDescription()));
}

void TAppMonitor::sampleReadable()
{
    std::vector<std::string> now;
    QWidget* focus = m_lastFocus ? m_lastFocus.data() : QApplication::focusWidget();
    if (focus) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focus);
        addName(now, a);
        // A board or card table tells the reader of its focused item itself;
        // the toolkit's lists and trees do not reliably, so their lines stay ours.
        if (a && !qobject_cast<QAbstractItemView*>(focus)) {
            QAccessibleInterface* child = a->focusChild();
            addName(now, child);
            // The reader names the region an item of a board lies in as it enters it.
            if (QAccessibleInterface* region = child ? child->parent() : nullptr;
                region && region != a && a->role() == QAccessible::Canvas)
                addName(now, region);
        }
        now.push_back(normalised(FieldName(focus)));
        if (kindOf(focus) == FocusKind::EditButtonPart && focus->parentWidget())
            now.push_back(normalised(FieldName(focus->parentWidget())));
    }
    now.insert(now.end(), m_windowTexts.begin(), m_windowTexts.end());
    std::map<std::string, SteadyClock::TimePoint> readable;
    const auto at = m_clock.now();
    for (std::string& text : now) {
        if (text.empty())
            continue;
        const auto before = m_readable.find(text);
        readable.emplace(text, before == m_readable.end() ? at : before->second);
    }
    m_readable = std::move(readable);
}

bool TAppMonitor::ReaderSaysItself(const std::string& text)
{
    if (!readerReads())
        return false;
    sampleReadable();
    const auto found = m_readable.find(normalised(QString::fromStdString(text)));
    return found != m_readable.end() && m_clock.now() - found->second < std::chrono::seconds(3);
}

void TAppMonitor::hookTree(QTreeView* tree, const std::string& before)
{
    m_hookedTree = tree;
    TreeChange(before);
    // The tree's own handlers stay connected; ours are added beside them and
    // taken away again when the focus leaves.
    if (tree->selectionModel()) {
        m_treeConnections.push_back(connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                            [this] { guardedCall("focus: TreeChange", [this] { TreeChange(); }); }));
    }
    // A tick set or taken at the current row (Space) is said with its new state.
    if (tree->model()) {
        m_treeConnections.push_back(
            connect(tree->model(), &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                        guardedCall("focus: TreeCheck", [&] { TreeCheckChanged(first, last, roles); });
                    }));
    }
    m_treeConnections.push_back(connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        guardedCall("focus: TreeCollapsed", [this, &i] { TreeCollapsed(i); });
    }));
    m_treeConnections.push_back(connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        guardedCall("focus: TreeExpanded", [this, &i] { TreeExpanded(i); });
    }));
}

// A tree destroyed while hooked has taken its connections with it.
void TAppMonitor::unhookTree()
{
    for (const auto& c : m_treeConnections)
        disconnect(c);
    m_treeConnections.clear();
    m_hookedTree.clear();
}

std::string TAppMonitor::nodeText(const QModelIndex& index) const
{
    const std::string text = index.data(Qt::DisplayRole).toString().toStdString();
    const std::string state = checkText(index);
    return state.empty() ? text : text + ", " + state;
}

// "checked" or "not checked" for a row with a check box; empty for others.
std::string TAppMonitor::checkText(const QModelIndex& index) const
{
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid() || !(index.flags() & Qt::ItemIsUserCheckable))
        return {};
    return m_lang(check.toInt() == Qt::Checked ? "_app_selected" : "_app_unselected");
}

void TAppMonitor::TreeCheckChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles)
{
    if (!m_hookedTree || !roles.contains(Qt::CheckStateRole))
        return;
    const QModelIndex current = m_hookedTree->currentIndex();
    if (!current.isValid() || current.parent() != first.parent() || current.row() < first.row()
        || current.row() > last.row())
        return;
    // A tick put back at once (the manager's own row) changes nothing: the
    // row is told only when its tick differs from what was told last.
    const QModelIndex row = current.siblingAtColumn(0);
    const int tick = row.data(Qt::CheckStateRole).toInt();
    if (QModelIndex(m_toldRow) == row && m_toldTick == tick)
        return;
    m_toldRow = row;
    m_toldTick = tick;
    // Said with a screen reader too: Orca reads a row's new tick only when the
    // row offers a "toggle" action, which this toolkit's rows do not.
    const std::string state = checkText(row);
    if (!state.empty())
        speak(state);
}

std::string TAppMonitor::expandedOf(int children) const
{
    return FormatNumbers(m_lang("_app_expanded_of"), {children});
}

// before: what is said first when the focus enters the tree (without a reader,
// the tree's own name and role).
void TAppMonitor::TreeChange(const std::string& before)
{
    if (!m_hookedTree)
        return;
    const QModelIndex node = m_hookedTree->currentIndex();
    std::string text;
    if (node.isValid()) {
        m_toldRow = node.siblingAtColumn(0);
        m_toldTick = m_toldRow.data(Qt::CheckStateRole).toInt();
        const int children = m_hookedTree->model()->rowCount(node);
        if (children == 0) {
            // A screen reader reads the row itself; only the expanded state is its to miss.
            if (!readerReads())
                text = nodeText(node);
        } else if (m_hookedTree->isExpanded(node)) {
            text = nodeText(node) + " " + expandedOf(children);
        } else {
            text = nodeText(node) + " " + m_lang("_app_collapsed");
        }
    }
    if (before.empty()) {
        if (!text.empty())
            speak(text);
        return;
    }
    // Entering the tree: its name first, then the item as a text of its own
    // that follows rather than cuts it.
    speak(before);
    if (!text.empty())
        m_reader.Speak(text, false);
}

void TAppMonitor::TreeCollapsed(const QModelIndex& index)
{
    speak(nodeText(index) + " " + m_lang("_app_collapsed"));
}

void TAppMonitor::TreeExpanded(const QModelIndex& index)
{
    speak(nodeText(index) + " " + expandedOf(index.model()->rowCount(index)));
}

} // namespace qv
