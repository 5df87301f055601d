// The focus monitor: speaks what the screen reader would miss when a control
// takes the focus (an edit's hint or label, a button with only a glyph, a tree
// view's expanded state, the new item of a focused combo box), always
// interrupting. Without a screen reader it is the user's only one: every
// control that takes the focus is told by name, role and value or state, and
// so are windows and menu entries. It also owns the timer of the delayed next
// speech, and tells the speech what the screen reader reads by itself (the
// focused object, the active dialog), so that nothing is heard twice.
//
// Controls are sorted into kinds from Qt's own widget classes; other widget
// families (the script controls) state their kind with setFocusKind() or a
// kind resolver.
#pragma once

#include "app/focus_words.h"
#include "core/clock.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QMenu;
class QWidget;

namespace qv {

class ScreenReader;

enum class FocusKind {
    Other,
    Edit, // one-line edit
    ComboBox,
    EditButtonPart, // the edit inside an edit-with-button: its parent is announced
    Memo,           // multi-line edit
    TrackBar,
    Grid, // custom-drawn boards and grids announce themselves
    TreeView,
    BitButton, // a button showing a glyph
    Button,
};

class TAppMonitor : public QObject {
    Q_OBJECT
public:
    // Language texts by key ("_app_collapsed", "_app_expanded_of" with "%d").
    using LangText = std::function<std::string(const std::string& key)>;
    using KindResolver = std::function<std::optional<FocusKind>(const QWidget*)>;

    explicit TAppMonitor(ScreenReader& reader, LangText lang = {}, QObject* parent = nullptr,
                         const SteadyClock& clock = SteadyClock::system());
    ~TAppMonitor() override;

    // Starts watching the application's focus.
    void Start();

    void DelaySpeech(const std::string& text, bool interrupt, int intervalMs, bool keep = false);
    void SpeechTimer();
    QTimer& delayTimer() { return m_timer; }

    void ActiveControlChange(QWidget* control);
    bool TreeHooked() const { return !m_hookedTree.isNull(); }
    QTreeView* HookedTree() const { return m_hookedTree.data(); }

    // Whether a screen reader runs (it reads the names of our fields); none is
    // assumed without this.
    void setReaderRunning(std::function<bool()> running) { m_readerRunning = std::move(running); }

    // True when a screen reader runs and has just read this very text by
    // itself: the focused object's name, its focused item, the active
    // window's title or description, each for a few seconds after it appeared.
    bool ReaderSaysItself(const std::string& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The registration hooks for control families other than Qt's own.
    static void setFocusKind(QWidget* widget, FocusKind kind);
    void addKindResolver(KindResolver resolver) { m_resolvers.push_back(std::move(resolver)); }
    FocusKind kindOf(const QWidget* widget) const;

private:
    bool readerReads() const { return m_readerRunning && m_readerRunning(); }
    void speak(const std::string& text);
    void announceForReader(QWidget* control, FocusKind kind);
    void announceSelfVoiced(QWidget* control, FocusKind kind, bool enteredWindow);
    std::string editAnnouncement(const QWidget* control) const;
    void hookCombo(QComboBox* combo);
    void hookValue(QWidget* control);
    void unhookControl();
    void hookMenu(QMenu* menu);
    void sampleReadable();
    void noteWindow(const QWidget* window);
    void hookTree(QTreeView* tree, const std::string& before = {});
    void unhookTree();
    void TreeChange(const std::string& before = {});
    void TreeCollapsed(const QModelIndex& index);
    void TreeExpanded(const QModelIndex& index);
    void TreeCheckChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);
    std::string nodeText(const QModelIndex& index) const;
    std::string checkText(const QModelIndex& index) const;
    std::string expandedOf(int children) const;

    ScreenReader& m_reader;
    LangText m_lang;
    QTimer m_timer;
    struct Pending {
        std::string text;
        bool interrupt = false;
        bool keep = false;
    };
    std::vector<Pending> m_pending;
    QPointer<QTreeView> m_hookedTree;
    // The row whose tick was told last, and that tick.
    QPersistentModelIndex m_toldRow;
    int m_toldTick = -1;
    std::vector<QMetaObject::Connection> m_treeConnections;
    QMetaObject::Connection m_focusConnection;
    std::vector<QMetaObject::Connection> m_controlConnections;
    std::map<QMenu*, QMetaObject::Connection> m_menuConnections;
    std::vector<KindResolver> m_resolvers;
    std::function<bool()> m_readerRunning;
    FocusWords m_words;
    QPointer<QWidget> m_lastWindow;
    QPointer<QWidget> m_lastFocus;
    const SteadyClock& m_clock;
    // What the screen reader reads by itself now, each with when it appeared.
    std::map<std::string, SteadyClock::TimePoint> m_readable;
    std::vector<std::string> m_windowTexts;
};

} // namespace qv
