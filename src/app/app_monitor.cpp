#include "app/app_monitor.h"

#include "audio/screenreader.h"
#include "core/guarded_call.h"
#include "core/log.h"
#include "scripthost/controls/accessible_name.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

#include <exception>

namespace qv {

namespace {

constexpr const char* KindProperty = "qvControlKind";

// A caption as it reads: accelerator marks removed ("&Save" -> "Save", "&&" -> "&").
std::string withoutAccelerators(const QString& caption)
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

QString captionOf(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    const QVariant text = w->property("text");
    return text.isValid() ? text.toString() : w->property("caption").toString();
}

} // namespace

TAppMonitor::TAppMonitor(ScreenReader& reader, LangText lang, QObject* parent)
    : QObject(parent)
    , m_reader(reader)
    , m_lang(std::move(lang))
{
    if (!m_lang)
        m_lang = [](const std::string& key) { return key; };
    m_timer.setSingleShot(true);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, [this] { guardedCall("focus: SpeechTimer", [this] { SpeechTimer(); }); });
    m_reader.setDelayer([this](const std::string& text, bool interrupt, int ms) { DelaySpeech(text, interrupt, ms); });
}

TAppMonitor::~TAppMonitor()
{
    m_timer.stop();
    m_reader.setDelayer({});
    unhookTree();
}

void TAppMonitor::Start()
{
    m_pendingText.clear();
    m_pendingInterrupt = false;
    unhookTree();
    disconnect(m_focusConnection);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        guardedCall("focus: ActiveControlChange", [this, now] { ActiveControlChange(now); });
    });
}

void TAppMonitor::DelaySpeech(const std::string& text, bool interrupt, int intervalMs)
{
    m_pendingText = text; // a newer delayed text replaces the waiting one
    m_pendingInterrupt = interrupt;
    m_timer.start(intervalMs);
}

void TAppMonitor::SpeechTimer()
{
    m_timer.stop();
    m_reader.Speak(m_pendingText, m_pendingInterrupt);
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
    m_reader.Speak(text, true);
}

void TAppMonitor::ActiveControlChange(QWidget* control)
{
    if (!control)
        return;
    FocusKind kind = kindOf(control);
    switch (kind) {
    case FocusKind::EditButtonPart:
        if (control->parentWidget())
            control = control->parentWidget();
        [[fallthrough]];
    case FocusKind::Edit:
    case FocusKind::ComboBox:
    case FocusKind::Memo:
    case FocusKind::TrackBar:
        announceEdit(control);
        break;
    case FocusKind::Grid:
        return; // boards speak for themselves, and leave a hooked tree alone
    default:
        break;
    }
    unhookTree();
    unhookCombo();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        hookCombo(combo);
    if (kind == FocusKind::TreeView) {
        if (auto* tree = qobject_cast<QTreeView*>(control))
            hookTree(tree);
        return;
    }
    if (kind == FocusKind::BitButton) {
        const std::string caption = withoutAccelerators(captionOf(control));
        speak(caption.empty() ? control->objectName().toStdString() : caption);
    } else if (kind == FocusKind::Button) {
        const QString caption = captionOf(control).trimmed();
        if (caption.isEmpty() || caption == QLatin1String("..."))
            speak(control->objectName().toStdString());
    }
}

// The hint when there is one, else the caption of the label that names this
// control among its parent's children; unless a screen reader runs, which
// reads that very text as the control's name.
void TAppMonitor::announceEdit(QWidget* control)
{
    const std::string text = editAnnouncement(control);
    if (text.empty())
        return;
    if (m_readerRunning && m_readerRunning() && QString::fromStdString(text) == FieldName(control))
        return;
    speak(text);
}

std::string TAppMonitor::editAnnouncement(const QWidget* control) const
{
    const QString hint = control->toolTip();
    if (!hint.isEmpty())
        return hint.toStdString();
    const QLabel* label = FocusingLabel(control);
    return label ? withoutAccelerators(label->text()) : std::string();
}

// Screen readers do not hear a combo box change its item through the
// accessibility bus of this toolkit: the new item is said while it has the focus.
void TAppMonitor::hookCombo(QComboBox* combo)
{
    m_comboConnection = connect(combo, &QComboBox::currentTextChanged, this, [this](const QString& item) {
        guardedCall("focus: ComboChange", [this, &item] {
            if (!item.isEmpty())
                speak(item.toStdString());
        });
    });
}

void TAppMonitor::unhookCombo()
{
    disconnect(m_comboConnection);
}

void TAppMonitor::hookTree(QTreeView* tree)
{
    m_hookedTree = tree;
    TreeChange();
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
    std::string text = m_lang("_app_expanded_of");
    const auto at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(children));
    return text;
}

void TAppMonitor::TreeChange()
{
    if (!m_hookedTree)
        return;
    const QModelIndex node = m_hookedTree->currentIndex();
    if (!node.isValid())
        return;
    m_toldRow = node.siblingAtColumn(0);
    m_toldTick = m_toldRow.data(Qt::CheckStateRole).toInt();
    const int children = m_hookedTree->model()->rowCount(node);
    if (children == 0) {
        // A screen reader reads the row itself; only the expanded state is its to miss.
        if (!(m_readerRunning && m_readerRunning()))
            speak(nodeText(node));
    } else if (m_hookedTree->isExpanded(node)) {
        speak(nodeText(node) + " " + expandedOf(children));
    } else {
        speak(nodeText(node) + " " + m_lang("_app_collapsed"));
    }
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
