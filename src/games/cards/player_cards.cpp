/*
 * A player's hand, bound to a seat section of the game configuration. Parameters of the seat are
 * listed in m_params by trimmed, lower-cased name with a visibility flag; "numcards" stands for
 * the card count and follows the table's showNumOfCards. When any row is visible, RegionRefresh
 * turns the region's items into text rows with focus and paint handlers; otherwise it lays the
 * items out as cards. For a hand that is not the own one, PaintRegion draws the resting cards
 * straight onto the region bitmap, under a header with the nickname that is coloured for the
 * active player.
 */
#include "games/cards/player_cards.h"

#include "core/config_manager.h"
#include "core/funcs_text.h"
#include "games/board/board_item.h"
#include "games/board/board_region.h"
#include "games/cards/card_table.h"
#include "games/state/game.h"
#include "games/state/game_owner.h"
#include "scripthost/drawing/colour_index.h"

#include <QPainter>

namespace qv {

namespace {

// Height of the nickname header; parameter rows start below it when the region is taller.
constexpr int HeaderHeight = 30;
constexpr int ColourBrown = 5, ColourBlue = 93, ColourPaleGreen = 1, ColourOrange = 68, ColourGray = 131;

QColor colour(int index)
{
    return QColor::fromRgb(ColourIndexToRgb(index, 0));
}

// Draws text centred in box, the font shrunk from size until it fits the width
// and is at most maxHeight high (never below 2 pixels).
void drawFittedText(QPainter& painter, const QRect& box, const std::string& text, int size, int maxHeight,
                    const QColor& pen, Qt::Alignment align)
{
    const QString line = QString::fromStdString(text);
    QFont font = painter.font();
    // The first size whose text is narrower than the box and no taller than maxHeight is kept;
    // when none fits, the loop ends at 2.
    for (; size > 2; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(line) < box.width() && metrics.height() <= maxHeight)
            break;
    }
    font.setPixelSize(std::max(size, 2));
    painter.setFont(font);
    painter.setPen(pen);
    painter.drawText(box, static_cast<int>(align), line);
}

} // namespace

TPlayerCards::TPlayerCards(TCardTable& table, TConfigSection* seat)
    : TCustomCards(table, TCardGroupType::cgPlayer)
    , m_seat(seat)
    , m_startingIndex(TGame::SeatInt(seat, "startingindex"))
    , m_own(false)
{
    // Caps the fan step at 30 pixels, so the hand's cards overlap.
    maxDistanceBetweenCards = 30;
    // m_own is set once here; ownHand recomputes it while both seat and game exist and falls back
    // to it otherwise.
    if (const TGame* game = table.game())
        m_own = seat && TGame::SeatInt(seat, "id") == static_cast<std::int64_t>(game->Owner.ownUserId());
}

std::string TPlayerCards::GetName() const
{
    // The region is renamed to match, so a lookup by "p__" plus the starting index (e.g. "p__2")
    // finds this hand after the seat's index changes.
    const std::string name = "p__" + std::to_string(startingIndex());
    if (m_region && m_region->name() != name)
        m_region->setName(name);
    return name;
}

bool TPlayerCards::ownHand() const
{
    const TGame* game = m_table.game();
    if (!m_seat || !game)
        return m_own;
    return TGame::SeatInt(m_seat, "id") == static_cast<std::int64_t>(game->Owner.ownUserId());
}

TConfigSection* TPlayerCards::player() const
{
    // Without a game the seat is hidden, so nicknames and parameters read as absent.
    return m_table.game() ? m_seat : nullptr;
}

std::int64_t TPlayerCards::startingIndex() const
{
    // The seat is read live; the value cached at construction is used only without a seat.
    return m_seat ? TGame::SeatInt(m_seat, "startingindex") : m_startingIndex;
}

int TPlayerCards::countVisibleParams() const
{
    return static_cast<int>(std::count_if(m_params.begin(), m_params.end(), [](const Entry& e) { return e.visible; }));
}

TConfigParam* TPlayerCards::addParam(TConfigParam* param)
{
    // Duplicates are not checked: visibleParam reads the first matching entry, while
    // setVisibleParam changes all of them.
    if (param)
        m_params.push_back({LowerCase(Trim(param->Name)), true});
    return param;
}

TConfigParam* TPlayerCards::paramNamed(std::string_view name) const
{
    TConfigSection* seat = player();
    return seat ? seat->FindParam(std::string(name)) : nullptr;
}

std::string TPlayerCards::GetFormattedValueOfParam(std::string_view name) const
{
    const std::string key = LowerCase(Trim(std::string(name)));
    if (key == "numcards") {
        // A hidden count shows as "*".
        if (!m_table.showNumOfCards)
            return "*";
        return m_table.langNumber("_app_num_of_cards", count());
    }
    // The text starts as the key and the parameter's OnFormat handler may rewrite it; without a
    // handler the row shows the name.
    std::string text = key;
    if (TConfigParam* param = paramNamed(key); param && param->OnFormat)
        param->OnFormat(*param, text);
    return text;
}

bool TPlayerCards::visibleParam(std::string_view name) const
{
    const std::string key = LowerCase(Trim(std::string(name)));
    if (key == "numcards")
        return m_table.showNumOfCards;
    for (const Entry& e : m_params)
        if (e.name == key)
            return e.visible;
    return false;
}

void TPlayerCards::setVisibleParam(std::string_view name, bool visible)
{
    const std::string key = LowerCase(Trim(std::string(name)));
    if (key == "numcards") {
        m_table.showNumOfCards = visible;
        return;
    }
    for (Entry& e : m_params)
        if (e.name == key)
            e.visible = visible;
}

std::string TPlayerCards::RegionCaption() const
{
    return TGame::SeatText(player(), "nickname");
}

void TPlayerCards::RegionRefresh()
{
    if (!m_region || !m_table.surfaceSized() || m_table.destroyingTable() || back.empty())
        return;
    m_region->setCaption(RegionCaption());
    QPointer<TPlayerCards> self(this);
    fire(OnRefresh);
    if (!self || !m_region)
        return;
    // With no row to show, the region holds card items instead.
    if (countVisibleParams() == 0 && !m_table.showNumOfCards)
        layOutItems();
    else
        showParamRows();
}

void TPlayerCards::showParamRows()
{
    const BoardPlace& area = m_region->place();
    const int top = area.height > HeaderHeight ? HeaderHeight : 0;
    const int rows = countVisibleParams() + (m_table.showNumOfCards ? 1 : 0);
    if (rows == 0)
        return;
    // Example: a region 130 high with two visible parameters and the count has rows of (130−30)/3
    // = 33 pixels.
    const int rowHeight = (area.height - top) / rows;
    std::vector<std::pair<std::string, bool>> wanted;
    // Hidden entries stay in the list, so item i keeps matching entry i across refreshes; their
    // items are hidden rather than removed, and missing items are added.
    for (const Entry& e : m_params)
        wanted.emplace_back(e.name, e.visible);
    if (m_table.showNumOfCards)
        wanted.emplace_back("numcards", true);
    int row = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto& [name, shown] = wanted[i];
        TBoardItem* item = static_cast<int>(i) < m_region->count() ? m_region->item(static_cast<int>(i))
                                                                   : m_region->add(name, 0, 0, 0, 0, {}, {});
        item->setName(name);
        item->setVisible(shown);
        if (!shown)
            continue;
        item->SetBounds(0, top + row * rowHeight, area.width, rowHeight);
        ++row;
        const std::string text = GetFormattedValueOfParam(name);
        const TConfigParam* param = name == "numcards" ? nullptr : paramNamed(name);
        const engine::Variant value = param ? engine::Variant(param->AsString()) : engine::Variant::int64(count());
        // Caption and data are replaced, and a repaint asked for, only when either has changed.
        if (item->caption() != text || item->data().toString() != value.toString()) {
            item->setCaption(text);
            item->setData(value);
            item->RepaintWhenRefresh();
        }
        QPointer<TPlayerCards> self(this);
        // The handler captures the entry's index (hidden entries included) and its name, and acts
        // only when the second argument is a string, which focusRow may change as the text to
        // speak.
        item->onFocus = EventHandler([self, row = static_cast<int>(i), name = name](EventArgs& args) {
            if (self && args.size() >= 2 && std::holds_alternative<std::string>(args[1]))
                self->focusRow(row, name, std::get<std::string>(args[1]));
        });
        QPointer<TBoardItem> target(item);
        // The item is held weakly, so a paint after it is gone does nothing.
        item->OnPaint = EventHandler([target](EventArgs&) {
            if (!target || !target->place().bitmap)
                return;
            QImage& canvas = target->place().bitmap->image();
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            drawFittedText(painter, canvas.rect(), target->caption(), 20, 19, colour(ColourBrown), Qt::AlignCenter);
        });
    }
}

void TPlayerCards::focusRow(int row, const std::string& name, std::string& speak)
{
    // Moving between hands keeps the row: every hand starts on the same one.
    for (const auto& group : m_table.groups())
        if (group->type() == TCardGroupType::cgPlayer && group->region())
            group->region()->setDefaultIndex(row);
    // The count row passes no parameter to OnFocusParam.
    if (OnFocusParam)
        OnFocusParam(name == "numcards" ? nullptr : paramNamed(name), speak);
}

void TPlayerCards::paintOthersCards(QPainter& painter)
{
    // Another player's cards have no items: each flies to its place or turns
    // over on the surface, and is drawn here once it rests.
    const int shown = m_table.showNumOfCards ? count() : std::min(count(), 1);
    // With the count hidden there is at most one place, and every card is clamped onto it.
    // Example: five cards, count hidden: all five are drawn at the same spot.
    const std::vector<CardRect> places = CardPlaces(shown);
    if (places.empty())
        return;
    const BoardPlace& area = m_region->place();
    for (int k = 0; k < count(); ++k) {
        TCard* c = m_cards[static_cast<std::size_t>(k)].data();
        if (!c || c->moving())
            continue;
        CardRect at = places[std::min<std::size_t>(static_cast<std::size_t>(k), places.size() - 1)];
        // TryMove takes board coordinates, so the region's offset is added; drawing uses the
        // region bitmap's own coordinates.
        const CardRect onBoard{area.left + at.left, area.top + at.top, at.width, at.height};
        // A card for which TryMove or TryTurn returns true is not drawn in this pass.
        if (c->TryMove(onBoard) || c->TryTurn(c->faceRequested()))
            continue;
        if (const TBitMapImage* image = c->shownImage())
            painter.drawImage(QRect(at.left, at.top, at.width, at.height), image->drawable());
    }
}

void TPlayerCards::PaintRegion()
{
    if (!m_region || !m_table.surfaceSized() || m_table.destroyingTable() || back.empty())
        return;
    TBitMapImage* canvasImage = m_region->place().bitmap.get();
    if (!canvasImage)
        return;
    QImage& canvas = canvasImage->image();
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // For the own hand only the header is painted here.
    if (!m_own)
        paintOthersCards(painter);
    const std::string nickname = TGame::SeatText(player(), "nickname");
    m_region->setCaption(nickname);
    // Without a nickname the caption is cleared and no header is drawn.
    if (nickname.empty())
        return;
    const TGame* game = m_table.game();
    // The header is highlighted when the game's active player is this very seat section.
    const bool active = game && player() && game->ActivePlayer() == player();
    painter.fillRect(QRect(0, 0, canvas.width(), HeaderHeight), colour(active ? ColourBlue : ColourPaleGreen));
    drawFittedText(painter, QRect(0, 0, canvas.width(), HeaderHeight), nickname, 30, 29,
                   colour(active ? ColourOrange : ColourGray), Qt::AlignHCenter | Qt::AlignTop);
}

} // namespace qv
