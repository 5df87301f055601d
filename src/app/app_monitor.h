// The focus monitor: speaks what the screen reader would miss when a control
// takes the focus (an edit's hint or label unless the reader reads it as the
// name, a button with only a glyph, a tree view's expanded state, the new item
// of a focused combo box), always interrupting. It also owns the timer of the
// delayed next speech.
//
// Controls are sorted into kinds from Qt's own widget classes; other widget
// families (the script controls) state their kind with setFocusKind() or a
// kind resolver.
#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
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

    explicit TAppMonitor(ScreenReader& reader, LangText lang = {}, QObject* parent = nullptr);
    ~TAppMonitor() override;

    // Starts watching the application's focus.
    void Start();

    void DelaySpeech(const std::string& text, bool interrupt, int intervalMs);
    void SpeechTimer();
    QTimer& delayTimer() { return m_timer; }

    void ActiveControlChange(QWidget* control);
    bool TreeHooked() const { return !m_hookedTree.isNull(); }
    QTreeView* HookedTree() const { return m_hookedTree.data(); }

    // Whether a screen reader runs (it reads the names of our fields); none is
    // assumed without this.
    void setReaderRunning(std::function<bool()> running) { m_readerRunning = std::move(running); }

    // The registration hooks for control families other than Qt's own.
    static void setFocusKind(QWidget* widget, FocusKind kind);
    void addKindResolver(KindResolver resolver) { m_resolvers.push_back(std::move(resolver)); }
    FocusKind kindOf(const QWidget* widget) const;

private:
    void speak(const std::string& text);
    void announceEdit(QWidget* control);
    std::string editAnnouncement(const QWidget* control) const;
    void hookCombo(QComboBox* combo);
    void unhookCombo();
    void hookTree(QTreeView* tree);
    void unhookTree();
    void TreeChange();
    void TreeCollapsed(const QModelIndex& index);
    void TreeExpanded(const QModelIndex& index);
    void TreeCheckChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles);
    std::string nodeText(const QModelIndex& index) const;
    std::string checkText(const QModelIndex& index) const;
    std::string expandedOf(int children) const;

    ScreenReader& m_reader;
    LangText m_lang;
    QTimer m_timer;
    std::string m_pendingText;
    bool m_pendingInterrupt = false;
    QPointer<QTreeView> m_hookedTree;
    // The row whose tick was told last, and that tick.
    QPersistentModelIndex m_toldRow;
    int m_toldTick = -1;
    std::vector<QMetaObject::Connection> m_treeConnections;
    QMetaObject::Connection m_focusConnection;
    QMetaObject::Connection m_comboConnection;
    std::vector<KindResolver> m_resolvers;
    std::function<bool()> m_readerRunning;
};

} // namespace qv
