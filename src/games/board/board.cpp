#include "games/board/board.h"

#include "core/funcs_text.h"
#include "games/board/board_accessible.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/key_codes.h"
#include "scripthost/drawing/tick_source.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>

namespace qv {

namespace {

// Script key codes of the keys the board handles itself.
constexpr int KeyEnter = 13, KeyPageUp = 33, KeyPageDown = 34, KeyEnd = 35, KeyHome = 36, KeyLeft = 37, KeyUp = 38,
              KeyRight = 39, KeyDown = 40;

// The first index from `from` in steps of `step` (inside [0, count)) that passes; -1 when none.
template <typename Pred>
int firstFrom(int count, int from, int step, Pred ok)
{
    for (int i = from; i >= 0 && i < count; i += step)
        if (ok(i))
            return i;
    return -1;
}

} // namespace

TBoard::TBoard(ControlOwner owner, std::string_view name, const ControlLayout& layout, ControlHost* host,
               std::shared_ptr<BoardEnvironment> environment)
    : TSurface(owner, name, layout, host)
    , m_environment(std::move(environment))
    , m_name(BoardName(name))
{
    const std::int64_t now = nowMs();
    m_lastReleaseMs = now;
    m_pressMs = now;
    if (native()) {
        // Moving the pointer explores the board.
        native()->setMouseTracking(true);
        InstallBoardAccessibility(*native(), *this);
    }
}

TBoard::~TBoard()
{
    m_destroying = true;
    Clear();
}

TControl* TBoard::Init()
{
    TSurface::Init();
    // Writes the setting back, normalised to a Boolean.
    setSpecMode(specMode());
    return this;
}

std::int64_t TBoard::nowMs() const
{
    return host() ? host()->ticks().nowMs() : 0;
}

TBoardRegion* TBoard::add(std::string_view name, int left, int top, int width, int height, engine::Variant data,
                          EventHandler onPaint)
{
    BoardPlace place;
    place.setBounds(left, top, width, height, nowMs());
    place.changed = true;
    m_regions.push_back(
        std::make_unique<TBoardRegion>(*this, name, std::move(place), std::move(data), std::move(onPaint), host()));
    return m_regions.back().get();
}

TBoardRegion* TBoard::region(int index) const
{
    return index >= 0 && index < count() ? m_regions[static_cast<std::size_t>(index)].get() : nullptr;
}

TBoardRegion* TBoard::regionNamed(std::string_view name) const
{
    const std::string wanted = BoardName(name);
    for (const auto& r : m_regions)
        if (r->name() == wanted)
            return r.get();
    return nullptr;
}

int TBoard::indexOf(const TBoardRegion* target) const
{
    for (std::size_t i = 0; i < m_regions.size(); ++i)
        if (m_regions[i].get() == target)
            return static_cast<int>(i);
    return -1;
}

bool TBoard::regionExists(const TScriptObject* object) const
{
    const auto* r = qobject_cast<const TBoardRegion*>(object);
    return r && indexOf(r) >= 0;
}

bool TBoard::itemExists(const TScriptObject* object) const
{
    for (const auto& r : m_regions)
        if (r->itemExists(object))
            return true;
    return false;
}

void TBoard::Clear()
{
    m_focused = -1;
    m_default = -1;
    m_pointerRegion = -1;
    m_lastPressed = nullptr;
    while (!m_regions.empty()) {
        std::unique_ptr<TBoardRegion> r = std::move(m_regions.back());
        m_regions.pop_back();
        r->Clear();
        dispose(std::move(r));
    }
    m_regionText.clear();
    m_itemText.clear();
    if (!m_destroying)
        focusMoved();
}

void TBoard::dispose(std::unique_ptr<TScriptObject> object)
{
    if (!object)
        return;
    if (m_busy == 0) {
        DisposeScriptObject(std::move(object));
        return;
    }
    object->markDisposed();
    object.release()->deleteLater();
}

TBoardRegion* TBoard::RegionAt(int x, int y) const
{
    if (!native() || !native()->isVisible())
        return nullptr;
    for (auto it = m_regions.rbegin(); it != m_regions.rend(); ++it) {
        const TBoardRegion& r = **it;
        if (r.visible && !r.place().moving && !r.place().added && r.place().rect().contains(x, y))
            return it->get();
    }
    return nullptr;
}

void TBoard::SetFocused(TBoardRegion* target)
{
    if (!target) {
        m_focused = -1;
        focusMoved();
        return;
    }
    const int at = indexOf(target);
    if (at < 0 || !target->visible || at == m_focused)
        return;
    Busy busy(*this);
    m_focused = at;
    QPointer<TBoardRegion> alive(target);
    target->AnnounceCaption(true);
    if (!alive || alive->isDisposed())
        return;
    target->SetFocused(nullptr);
    target->setLastAnnounced(target->defaultIndex());
}

void TBoard::setDefault(TBoardRegion* target)
{
    if (!target)
        m_default = -1;
    else if (target->visible && indexOf(target) >= 0)
        m_default = indexOf(target);
}

void TBoard::Click(bool byKeyboard)
{
    TBoardRegion* r = focused();
    if (TBoardItem* item = r ? r->focused() : nullptr)
        item->Click(byKeyboard);
}

bool TBoard::specMode() const
{
    return m_environment->initBool("spec_mode", false);
}

void TBoard::setSpecMode(bool on)
{
    m_environment->setInitBool("spec_mode", on);
}

int TBoard::specModeClick() const
{
    return m_environment->initInt("specmode_click", 0);
}

void TBoard::Announce(TBoardRegion& target, TBoardItem* item, const std::string& text, bool interrupt)
{
    if (item)
        m_itemText = text;
    else {
        m_regionText = text;
        m_itemText.clear();
    }
    (void)target;
    queueNotice(static_cast<Notice>(FocusNotice | MovedNotice));
    if (Trim(text).empty())
        return;
    // A move the player did not make on the board (a script handing the own
    // cards over as the game page comes) is told as the focus arrives, once,
    // also in special mode: said now, a screen reader would read it again
    // with the focus.
    if (specMode() && (m_focusedIn || m_inKey || m_inPointer))
        m_environment->speak(text, interrupt, m_environment->initInt("specmode_speech", 0));
    else
        m_echoes.push_back(text);
}

std::string TBoard::kindName() const
{
    const std::string title = Trim(m_environment->ownerTitle());
    const std::string board = m_environment->langText("_app_board");
    return title.empty() ? board : title + " " + board;
}

void TBoard::focusMoved()
{
    queueNotice(FocusNotice);
}

void TBoard::CaptionChanged(TBoardRegion& target, TBoardItem* item)
{
    // Only the focused region and its focused item have names screen readers
    // read; a focus event that sets the caption again changes nothing more.
    if (m_renaming || m_destroying || focused() != &target || (item && target.focused() != item))
        return;
    Busy busy(*this);
    QPointer<TBoardRegion> region(&target);
    std::optional<std::string> text;
    {
        QScopedValueRollback<bool> renaming(m_renaming, true);
        text = item ? target.DescribeItem(*item, target.positionAnnounced()) : target.DescribeCaption();
    }
    // The script's focus event may have moved the focus or freed the object.
    if (!text || !region || focused() != region || (item && region->focused() != item))
        return;
    std::string& name = item ? m_itemText : m_regionText;
    if (*text == name)
        return;
    name = std::move(*text);
    queueNotice(item ? ItemNameNotice : RegionNameNotice);
}

void TBoard::queueNotice(Notice notice)
{
    // One move clears the old focus and sets the new one; screen readers hear
    // only where it ended, once control is back in the event loop.
    if (m_destroying)
        return;
    const bool queued = m_notices != 0;
    m_notices |= notice;
    if (!queued)
        QMetaObject::invokeMethod(
            this, [this] { sendNotices(); }, Qt::QueuedConnection);
}

void TBoard::sendNotices()
{
    const std::uint8_t notices = std::exchange(m_notices, 0);
    std::vector<std::string> echoes = std::exchange(m_echoes, {});
    if (m_destroying || isDisposed() || !native())
        return;
    // A focus event carries the new name already.
    if (notices & FocusNotice) {
        NotifyBoardFocus(*native(), *this, notices & MovedNotice);
        // Without a screen reader qv says the move itself: the first text cuts
        // what an earlier move still says, the rest (the item after its
        // region) follow it. A reader that read them is not repeated. Moves
        // made while the board has no keyboard focus are not the player's:
        // the focus coming to the board tells where it is then.
        if (!m_focusedIn)
            return;
        for (std::size_t i = 0; i < echoes.size(); ++i)
            if (i == 0 || echoes[i] != echoes[i - 1])
                m_environment->echo(echoes[i], i == 0);
        return;
    }
    if (notices & RegionNameNotice)
        NotifyBoardRename(*native(), *this, false);
    if (notices & ItemNameNotice)
        NotifyBoardRename(*native(), *this, true);
}

// --- Refresh and paint -----------------------------------------------------

void TBoard::Refresh()
{
    QPointer<TBoard> alive(this);
    if (m_inResize)
        Refresh(false, false, false);
    else
        Refresh(true, true, false);
    if (alive)
        releaseHeldClick();
}

void TBoard::releaseHeldClick()
{
    TBoardItem* item = m_heldClick;
    if (!item || item->isDisposed() || item->place().moving || item->place().added)
        return;
    m_heldClick = nullptr;
    if (item->isFocused() && focused() == &item->owner())
        item->Click(true);
}

void TBoard::Refresh(bool finish, bool reportPositions, bool duringAnimation)
{
    if (m_destroying || isDisposed() || !m_resizedOnce || (animating() && !duringAnimation))
        return;
    Busy busy(*this);
    QPointer<TBoard> alive(this);
    const auto gone = [&] { return !alive || isDisposed() || m_destroying; };
    fire(OnRefresh);
    for (std::size_t i = 0; i < m_regions.size() && !gone(); ++i) {
        QPointer<TBoardRegion> r(m_regions[i].get());
        r->RefreshEvents(duringAnimation);
        if (gone())
            return;
    }
    if (gone())
        return;
    RepaintIfChanged();
    for (std::size_t i = 0; i < m_regions.size() && !gone(); ++i)
        m_regions[i]->UpdatePlacement(reportPositions);
    if (gone())
        return;
    if (finish)
        TSurface::Refresh();
    else if (!duringAnimation)
        TSurface::StartQueuedAnimations();
}

void TBoard::Resized(int oldWidth, int oldHeight, int width, int height)
{
    Busy busy(*this);
    m_resizedOnce = true;
    m_inResize = true;
    TSurface::Resized(oldWidth, oldHeight, width, height);
    m_inResize = false;
}

bool TBoard::DoPaint()
{
    if (!TSurface::DoPaint())
        return false;
    QPainter painter(&backBufferForPainting());
    for (const auto& r : m_regions)
        r->PaintOn(painter);
    return true;
}

// --- Keyboard ---------------------------------------------------------------

bool TBoard::nativeEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool isKey = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    if (isKey) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A screen reader's own key that reached us anyway (the reader was
        // slow): where-am-I must not play the focused card.
        if (IsScreenReaderKey(*key) && host() && host()->readerReadsScreen())
            return true;
        m_keyModifiers = key->modifiers() & ~Qt::KeypadModifier;
        // A modifier alone, or Tab leaving the board, decides nothing: a
        // Return held for a landing card stands.
        m_keyDecides = !IsBareModifierKey(key->key()) && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
    }
    Busy busy(*this);
    QScopedValueRollback<bool> inKey(m_inKey, m_inKey || isKey);
    // The pointer is the player's own act, as a key is, wherever the keyboard focus is.
    const bool isPointer =
        type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
    QScopedValueRollback<bool> inPointer(m_inPointer, m_inPointer || isPointer);
    const bool swallowed = TSurface::nativeEvent(event);
    // The focus events, not the toolkit's focus widget, tell where the player
    // is: the toolkit may hand the focus on silently (a page going away) and
    // tell of it later.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        m_focusedIn = event->type() == QEvent::FocusIn;
    // Screen readers move on from the board's widget to what has the focus in it.
    if (event->type() == QEvent::FocusIn && !isDisposed()) {
        focusMoved();
        // Coming back to the board tells where its focus is (also in special
        // mode, which speaks only moves).
        if (focused()) {
            m_echoes = {m_regionText};
            if (focused()->focused())
                m_echoes.push_back(m_itemText);
        }
    }
    return swallowed;
}

bool TBoard::DoKeyDown(int key)
{
    if (!m_keyDecides)
        return true;
    m_lastKeyDown = key;
    // Enter is plain or not as it goes down: a Ctrl pressed before it comes
    // up (to stop speech) does not undo it.
    m_keyDownModifiers = m_keyModifiers;
    m_heldClick = nullptr;
    const bool plainEnter = key == KeyEnter && m_keyModifiers == Qt::NoModifier;
    return !(plainEnter || (key >= KeyPageUp && key <= KeyDown));
}

bool TBoard::DoKeyUp(int key)
{
    if (key != m_lastKeyDown || key == 0)
        return true;
    // A later key-up of the same key, without its key-down, is not ours.
    m_lastKeyDown = 0;
    switch (key) {
    case KeyEnter:
        if (m_keyDownModifiers != Qt::NoModifier)
            return true;
        if (focused() && focused()->focused())
            Click(true);
        else
            enterItems();
        return false;
    case KeyUp:
    case KeyDown:
    case KeyPageUp:
    case KeyPageDown:
        moveToRegion(key);
        return false;
    case KeyLeft:
    case KeyRight:
    case KeyHome:
    case KeyEnd:
        moveToItem(key);
        return false;
    default:
        return true;
    }
}

int TBoard::focusableRegionFrom(int from, int step) const
{
    return firstFrom(count(), from, step, [this](int i) { return region(i)->focusable(); });
}

int TBoard::regionTarget(int key) const
{
    const int current = m_focused >= 0 ? m_focused : m_default;
    const int last = count() - 1;
    int target = -1;
    switch (key) {
    case KeyUp:
        target = focusableRegionFrom(current - 1, -1);
        break;
    case KeyDown:
        target = focusableRegionFrom(current + 1, 1);
        if (target < 0)
            target = focusableRegionFrom(last, -1);
        break;
    case KeyPageUp:
        target = firstFocusableRegion();
        break;
    default:
        target = focusableRegionFrom(last, -1);
        break;
    }
    return target >= 0 ? target : current;
}

void TBoard::moveToRegion(int key)
{
    if (count() == 0) {
        m_environment->beep();
        return;
    }
    const int target = std::clamp(regionTarget(key), 0, count() - 1);
    if (target == m_focused)
        m_environment->beep();
    QPointer<TBoardRegion> r(region(target));
    SetFocused(nullptr);
    SetFocused(r);
    if (!r || r->isDisposed())
        return;
    if (r->defaultIndex() >= r->count())
        r->setDefaultIndex(r->count() - 1);
    r->SetFocused(r->defaultItem());
}

void TBoard::enterItems()
{
    // Return before any arrow plays nothing the player has not heard: it
    // lands on the item an arrow into the region would, and says it.
    if (!focused())
        SetFocused(defaultRegion() ? defaultRegion() : region(firstFocusableRegion()));
    QPointer<TBoardRegion> r(focused());
    if (!r) {
        m_environment->beep();
        return;
    }
    const auto ok = [&r](int i) { return r && r->item(i) && r->item(i)->focusable(true); };
    const int n = r->count();
    int target = std::min(r->defaultIndex(), n - 1);
    if (!ok(target))
        target = firstFrom(n, 0, 1, ok);
    if (!r)
        return;
    if (target < 0) {
        SetFocused(nullptr);
        SetFocused(r);
        if (r && !r->noBeep)
            m_environment->beep();
        return;
    }
    // Said with its place, as on entering the region.
    r->setLastAnnounced(target);
    r->SetFocused(r->item(target));
}

void TBoard::moveToItem(int key)
{
    // The default region takes the focus first; a board without one lets the
    // item keys enter its first region, never leaving them silent.
    if (!focused())
        SetFocused(defaultRegion() ? defaultRegion() : region(firstFocusableRegion()));
    QPointer<TBoardRegion> r(focused());
    if (!r)
        return;
    const int n = r->count();
    if (n == 0) {
        SetFocused(nullptr);
        SetFocused(r);
        if (r && !r->noBeep)
            m_environment->beep();
        return;
    }
    const int current = r->focusedIndex();
    const auto ok = [&r](int i) { return r && r->item(i) && r->item(i)->focusable(true); };
    int target = -1;
    switch (key) {
    case KeyLeft:
        target = firstFrom(n, current - 1, -1, ok);
        break;
    case KeyRight:
        target = firstFrom(n, current + 1, 1, ok);
        if (target < 0)
            target = firstFrom(n, n - 1, -1, ok);
        break;
    case KeyHome:
        target = firstFrom(n, 0, 1, ok);
        break;
    default:
        target = firstFrom(n, n - 1, -1, ok);
        break;
    }
    if (!r)
        return;
    target = std::clamp(target >= 0 ? target : current, 0, r->count() - 1);
    if ((target == r->focusedIndex() || target == current) && !r->noBeep)
        m_environment->beep();
    r->SetFocused(nullptr);
    if (r)
        r->SetFocused(r->item(target));
}

// --- Pointer ----------------------------------------------------------------

void TBoard::clearPointer()
{
    SetFocused(nullptr);
    m_pointerRegion = -1;
    m_lastPressed = nullptr;
    m_pressCount = 0;
}

void TBoard::followPointer(int x, int y, bool press)
{
    QPointer<TBoardRegion> r(RegionAt(x, y));
    if (!r) {
        clearPointer();
        return;
    }
    SetFocused(r);
    if (!r || r->isDisposed())
        return;
    const QPoint inRegion(x - r->place().left, y - r->place().top);
    QPointer<TBoardItem> item(r->ItemAt(inRegion.x(), inRegion.y()));
    if (item) {
        if (press) {
            const bool continuesDoublePress =
                specMode() && specModeClick() == 0 && m_pressCount != 0 && nowMs() - m_lastReleaseMs <= DoublePressMs;
            if (!continuesDoublePress)
                r->SetFocused(nullptr);
        } else if (item != r->focused()) {
            m_pressMs = nowMs();
        }
        if (r && item)
            r->SetFocused(item);
        if (!press && item != m_lastPressed)
            m_pressCount = 0;
    } else {
        r->SetFocused(nullptr);
        m_lastPressed = nullptr;
        m_pressCount = 0;
    }
    if (r)
        m_pointerRegion = indexOf(r);
}

bool TBoard::DoMouseMove(int x, int y)
{
    followPointer(x, y, false);
    TBoardRegion* r = focused();
    return !(r && r->focused());
}

bool TBoard::DoMouseDown(int x, int y)
{
    m_mousePressed = true;
    followPointer(x, y, true);
    m_pressMs = nowMs();
    return true;
}

bool TBoard::DoMouseUp(int, int)
{
    m_mousePressed = false;
    TBoardRegion* r = focused();
    TBoardItem* item = r ? r->focused() : nullptr;
    if (!item)
        return true;
    const std::int64_t now = nowMs();
    if (item == m_lastPressed)
        m_pressCount = static_cast<std::uint8_t>(std::min(255, m_pressCount + 1));
    else
        m_pressCount = 1;
    m_lastPressed = item;
    const int confirm = specModeClick();
    const bool doublePress = confirm == 0 && now - m_lastReleaseMs <= DoublePressMs && m_pressCount >= 2;
    const bool longPress = confirm == 1 && now - m_pressMs > LongPressMs;
    if (!specMode() || longPress || doublePress)
        Click(false);
    m_lastReleaseMs = now;
    return false;
}

} // namespace qv
