// How a card group shows itself in its region: the caption a player hears when
// the region takes the focus, and the row of card items, fanned to the right
// (or downwards in a region higher than wide) and centred.
#include "games/board/board_item.h"
#include "games/board/board_region.h"
#include "games/cards/card_group.h"
#include "games/cards/card_table.h"
#include "scripthost/drawing/image_manager.h"

#include <algorithm>

namespace qv {

// The image is scaled down, keeping its proportions, first to the region's height and then to its
// width. Example: a 100×150 image in an 80×120 region becomes 80×120.
QSize TCustomCards::CardSize() const
{
    const TBitMapImage* image = m_table.CardImage(cards::CardImageFile(path, deck, back));
    if (!image || !m_region)
        return {};
    std::int64_t width = image->width(), height = image->height();
    const std::int64_t regionWidth = m_region->place().width, regionHeight = m_region->place().height;
    if (height > regionHeight && height > 0) {
        width = width * regionHeight / height;
        height = regionHeight;
    }
    if (width > regionWidth && width > 0) {
        height = height * regionWidth / width;
        width = regionWidth;
    }
    // A missing image, a missing region or a size rounding to zero gives an empty size, and then
    // CardPlaces places nothing.
    if (width < 1 || height < 1)
        return {};
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

std::vector<CardRect> TCustomCards::CardPlaces(int n) const
{
    std::vector<CardRect> places;
    const QSize size = CardSize();
    if (n < 1 || size.isEmpty())
        return places;
    const std::int64_t regionWidth = m_region->place().width, regionHeight = m_region->place().height;
    const bool downwards = regionWidth < regionHeight;
    const std::int64_t extent = downwards ? regionHeight : regionWidth;
    const std::int64_t cardExtent = downwards ? size.height() : size.width();
    // Example: region 400×100, card 80 wide, five cards: step (400−80)/4 = 80; a cap of 30 lowers
    // it to 30; the row starts at (400−80−120)/2 = 100.
    std::int64_t step = n > 1 ? (extent - cardExtent) / (n - 1) : 0;
    step = std::clamp<std::int64_t>(step, 0, cardExtent);
    // A negative maximum leaves the step uncapped; 0 stacks every card in one place.
    if (maxDistanceBetweenCards >= 0)
        step = std::min<std::int64_t>(step, maxDistanceBetweenCards);
    // The fan is centred along the region and the card centred across it.
    const std::int64_t startAlong = (extent - cardExtent - (n - 1) * step) / 2;
    const std::int64_t startAcross = downwards ? (regionWidth - size.width()) / 2 : (regionHeight - size.height()) / 2;
    places.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const std::int64_t along = startAlong + k * step;
        CardRect rect;
        rect.left = static_cast<std::int32_t>(downwards ? startAcross : along);
        rect.top = static_cast<std::int32_t>(downwards ? along : startAcross);
        rect.width = size.width();
        rect.height = size.height();
        places.push_back(rect);
    }
    return places;
}

std::string TCustomCards::RegionCaption() const
{
    // The region name picks the caption text; any other name is looked up in the language texts
    // with a leading underscore.
    const std::string& name = m_region ? m_region->name() : std::string();
    std::string text;
    if (isDeck() && name == "deck")
        text = m_table.langText("_app_card_deck");
    else if (name == "r__")
        text = m_table.langText("_app_my_cards");
    else if (name == "table")
        text = m_table.langText("_app_on_table");
    else
        text = m_table.langText("_" + name);
    if (m_cards.empty())
        text += " " + m_table.langText("_app_no_cards") + "!";
    return text;
}

void TCustomCards::renewCaption()
{
    if (m_region && !m_table.destroyingTable())
        m_region->setCaption(RegionCaption());
}

void TCustomCards::RegionRefresh()
{
    if (!m_region || !m_table.surfaceSized() || m_table.destroyingTable() || back.empty())
        return;
    m_region->setCaption(RegionCaption());
    // The OnRefresh handler may destroy this group or its region, so both are checked again before
    // the items are laid out.
    QPointer<TCustomCards> self(this);
    fire(OnRefresh);
    if (self && m_region)
        layOutItems();
}

void TCustomCards::PaintRegion()
{
    if (m_region && m_region->place().bitmap)
        m_region->place().bitmap->image().fill(Qt::transparent);
}

void TCustomCards::layOutItems()
{
    const int n = m_region->count();
    const std::vector<CardRect> places = CardPlaces(n);
    if (places.empty())
        return;
    // A deck's last card lies on top, so it is placed first.
    for (int k = 0; k < n; ++k) {
        const int i = isDeck() ? n - 1 - k : k;
        const CardRect& at = places[static_cast<std::size_t>(i)];
        m_region->item(i)->SetBounds(at.left, at.top, at.width, at.height);
    }
    // Once every card has its place, each is turned to the face it asked for.
    for (const auto& c : m_cards)
        if (c)
            c->TryTurn(c->faceRequested());
}

} // namespace qv
