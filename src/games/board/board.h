// TBoard: the accessible game board. A drawing surface divided into named
// regions that hold items; the arrow keys move between regions (up, down) and
// items (left, right), Enter clicks, the pointer explores and, in special mode,
// a click is confirmed by a second press or a long press. Every move is
// announced: spoken in special mode, and always offered to screen readers
// through the board's accessible children (the focused region and item).
#pragma once

#include "games/board/board_environment.h"
#include "games/board/board_region.h"
#include "scripthost/drawing/surface.h"

#include <QAccessible>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace qv {

class TBoard : public TSurface {
    Q_OBJECT
public:
    // Within a second of the last release a press continues a double press.
    static constexpr std::int64_t DoublePressMs = 1000;
    // A press held longer than this (0.000005 of a day) is a long press.
    static constexpr std::int64_t LongPressMs = 432;

    TBoard(ControlOwner owner, std::string_view name, const ControlLayout& layout, ControlHost* host,
           std::shared_ptr<BoardEnvironment> environment);
    ~TBoard() override;
    std::string_view scriptClassName() const override { return "TBoard"; }

    const std::string& componentName() const { return m_name; }
    BoardEnvironment& environment() const { return *m_environment; }
    TControl* Init() override;

    // Regions.
    TBoardRegion* add(std::string_view name, int left, int top, int width, int height, engine::Variant data,
                      EventHandler onPaint);
    int count() const { return static_cast<int>(m_regions.size()); }
    TBoardRegion* region(int index) const;
    TBoardRegion* regionNamed(std::string_view name) const;
    int indexOf(const TBoardRegion* region) const;
    bool regionExists(const TScriptObject* object) const;
    bool itemExists(const TScriptObject* object) const;
    virtual void Clear();
    TBoardRegion* RegionAt(int x, int y) const;

    // Focus.
    TBoardRegion* focused() const { return region(m_focused); }
    int focusedIndex() const { return m_focused; }
    void SetFocused(TBoardRegion* region);
    TBoardRegion* defaultRegion() const { return region(m_default); }
    void setDefault(TBoardRegion* region);
    int pointerRegionIndex() const { return m_pointerRegion; }
    bool mousePressed() const { return m_mousePressed; }
    void forgetLastPressed() { m_lastPressed = nullptr; }
    void forgetPressed(const TBoardItem* item)
    {
        if (m_lastPressed == item)
            m_lastPressed = nullptr;
    }
    // Clicks the focused item of the focused region.
    void Click(bool byKeyboard);
    // Whether the click being performed came from the keyboard.
    bool clickByKeyboard() const { return m_clickByKeyboard; }
    void setClickByKeyboard(bool on) { m_clickByKeyboard = on; }

    // Special mode and its settings (the application's section "init").
    bool specMode() const;
    void setSpecMode(bool on);
    int specModeClick() const;

    // The text last announced for the focused region and item: what screen
    // readers read as their names.
    const std::string& regionAnnouncement() const { return m_regionText; }
    const std::string& itemAnnouncement() const { return m_itemText; }
    // Records and (in special mode) speaks an announcement of a region or an item.
    void Announce(TBoardRegion& region, TBoardItem* item, const std::string& text, bool interrupt);
    bool repaintOnData() const { return m_repaintOnData; }
    // What the board is, for screen readers, when its script gave it no
    // caption: the game's (or window's) board.
    virtual std::string kindName() const;

    // Held while the board or one of its regions and items runs a script
    // event: a script that frees the board, clears it or deletes a region or
    // an item meanwhile only marks them; they go once control is back in the
    // event loop, so the code that fired the event never touches freed memory.
    class Busy {
    public:
        explicit Busy(TBoard& board)
            : m_board(board)
            , m_scope(board)
        {
            ++board.m_busy;
        }
        ~Busy() { --m_board.m_busy; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        TBoard& m_board;
        EventScope m_scope;
    };
    // Frees a region or an item now, or, while busy, once control is back in the loop.
    void dispose(std::unique_ptr<TScriptObject> object);
    bool destroying() const { return m_destroying; }

    // The board's refresh: region and item events, repaints, placements.
    void Refresh() override;
    void Refresh(bool finish, bool reportPositions, bool duringAnimation);
    void Resized(int oldWidth, int oldHeight, int width, int height) override;
    bool DoMouseMove(int x, int y) override;
    bool DoMouseDown(int x, int y) override;
    bool DoMouseUp(int x, int y) override;
    bool DoKeyUp(int key) override;
    bool DoKeyDown(int key) override;
    bool DoPaint() override;

    // A keyboard click on an item still in motion: made when a refresh finds
    // it landed and still focused; a key that is a choice (not a modifier
    // alone, nor Tab) pressed meanwhile drops it.
    void holdClick(TBoardItem& item) { m_heldClick = &item; }

    // The focused region or item changed: screen readers hear of it.
    void focusMoved();
    // The caption of a region or an item changed: when it has the focus, its
    // name for screen readers is built again and they hear the new one.
    void CaptionChanged(TBoardRegion& region, TBoardItem* item);

signals:
    // An event the board sent to screen readers, with the name of the object
    // that has the focus now (none when nothing in the board has it).
    void accessibleEventSent(QAccessible::Event type, const QString& name);

protected:
    bool nativeEvent(QEvent* event) override;
    // A frame in which an animation started or ended refreshes the board.
    void RefreshFrame() override { Refresh(false, true, true); }
    void releaseHeldClick();

private:
    std::int64_t nowMs() const;
    // The first region from `from` in steps of `step` that can take the focus; -1 when none.
    int focusableRegionFrom(int from, int step) const;
    int firstFocusableRegion() const { return focusableRegionFrom(0, 1); }
    // Region keys: the index the key leads to, or -1 to stay.
    int regionTarget(int key) const;
    void moveToRegion(int key);
    void moveToItem(int key);
    // Return with no item focused: the focus lands on an item, said, and nothing is clicked.
    void enterItems();
    // The region and item under a point; the focus follows them.
    void followPointer(int x, int y, bool press);
    void clearPointer();
    // What screen readers are told once control is back in the event loop.
    enum Notice : std::uint8_t {
        FocusNotice = 1,
        RegionNameNotice = 2,
        ItemNameNotice = 4,
        // The focus notice follows an announced move (not the widget's focus coming back).
        MovedNotice = 8
    };
    void queueNotice(Notice notice);
    void sendNotices();

    std::shared_ptr<BoardEnvironment> m_environment;
    std::string m_name;
    std::vector<std::unique_ptr<TBoardRegion>> m_regions;
    int m_focused = -1;
    int m_pointerRegion = -1;
    int m_default = -1;
    QPointer<TBoardItem> m_lastPressed;
    QPointer<TBoardItem> m_heldClick;
    std::int64_t m_lastReleaseMs = 0;
    std::int64_t m_pressMs = 0;
    std::uint8_t m_pressCount = 0;
    bool m_mousePressed = false;
    bool m_clickByKeyboard = false;
    int m_lastKeyDown = 0;
    Qt::KeyboardModifiers m_keyModifiers;
    Qt::KeyboardModifiers m_keyDownModifiers; // those of the last key-down
    bool m_keyDecides = true;                 // the key being handled is a choice of the player's
    bool m_repaintOnData = true;
    bool m_resizedOnce = false;
    bool m_inResize = false;
    bool m_destroying = false;
    std::uint8_t m_notices = 0;
    // Outside special mode, what the last move announced, for qv's own voice.
    std::vector<std::string> m_echoes;
    bool m_renaming = false;
    bool m_focusedIn = false; // between the widget's focus-in and focus-out
    bool m_inKey = false;     // handling a key pressed on the board
    bool m_inPointer = false; // handling the pointer over the board
    int m_busy = 0;
    std::string m_regionText, m_itemText;
};

} // namespace qv
