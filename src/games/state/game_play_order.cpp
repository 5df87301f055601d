// Walks over the seats in play order and the maps between start order and seat
// numbers. Seats are addressed by number (p__idx is seat idx); "index" gives a
// seat's position in the current play order. Every walk is bounded by the number
// of seats, so it ends whatever the seats hold.
#include "games/state/game.h"

namespace qv {

namespace {

// idx brought into 1..count by whole turns around the table.
std::int64_t wrapSeat(std::int64_t idx, std::int64_t count)
{
    const std::int64_t r = (idx - 1) % count;
    return (r < 0 ? r + count : r) + 1;
}

} // namespace

TPlayer* TGame::NextPlayer(TPlayer* current, std::int64_t skip) const
{
    const std::int64_t count = GetCountPlayers();
    if (skip <= 0 || count <= 0)
        return current;
    const TPlayer* from = current ? current : ActivePlayer();
    const std::int64_t start = from ? SeatInt(from, "index") : 0;
    std::int64_t idx = start + skip > count ? wrapSeat(start + skip, count) : start + skip;
    for (std::int64_t steps = 0; steps < count; ++steps) {
        const TPlayer* seat = GetPlayer(idx);
        if (!seat || SeatFlag(seat, "Enabled"))
            break;
        idx = idx >= count ? 1 : idx + 1;
        if (idx == start)
            break;
    }
    TPlayer* seat = GetPlayer(idx);
    return seat && idx <= count ? seat : current;
}

TPlayer* TGame::PriorPlayer(TPlayer* current, std::int64_t skip) const
{
    const std::int64_t count = GetCountPlayers();
    if (skip <= 0 || count <= 0)
        return current;
    const TPlayer* from = current ? current : ActivePlayer();
    const std::int64_t start = from ? SeatInt(from, "index") : 2;
    std::int64_t idx = start - skip < 1 ? wrapSeat(start - skip, count) : start - skip;
    for (std::int64_t steps = 0; steps < count; ++steps) {
        const TPlayer* seat = GetPlayer(idx);
        if (!seat || SeatFlag(seat, "Enabled"))
            break;
        idx = idx <= 1 ? count : idx - 1;
        if (idx == start)
            break;
    }
    TPlayer* seat = GetPlayer(idx);
    return seat && idx <= count ? seat : current;
}

std::int32_t TGame::StartIndexToRealIndex(std::int64_t index) const
{
    const std::int32_t seats = RealCountPlayers();
    if (index < 1 || index > seats)
        return 0;
    for (std::int32_t i = 1; i <= seats; ++i)
        if (GetPlayer(i) && SeatInt(GetPlayer(i), "startingindex") == index)
            return i;
    return 0;
}

std::int32_t TGame::RealIndexToStartIndex(std::int64_t index) const
{
    if (index < 1 || index > RealCountPlayers())
        return 0;
    return static_cast<std::int32_t>(SeatInt(GetPlayer(index), "startingindex"));
}

} // namespace qv
