/*
 * Parses the settings text and fills a TableMainIni from its [init] section, key by key, falling
 * back to the matching field of the defaults passed in. Numbers fall back when missing or
 * unreadable; flags are numbers compared with zero.
 */
#include "games/api/table_main_ini.h"

#include "core/config_ini.h"
#include "core/funcs_values.h"

namespace qv {

namespace {

// Numbers as the settings file holds them; anything else keeps the default.
std::int32_t readInt(const IniDocument& ini, std::string_view key, std::int32_t fallback)
{
    // A key missing from [init] keeps the fallback; TextToInt gets the same fallback for text that
    // is no number.
    const auto text = ini.Read("init", key);
    return text ? TextToInt(*text, fallback) : fallback;
}

// A flag is a number: 0 is false, any other true.
bool readBool(const IniDocument& ini, std::string_view key, bool fallback)
{
    // The default travels as 1 or 0, so a missing key returns the same Boolean; "2" reads as true.
    return readInt(ini, key, fallback ? 1 : 0) != 0;
}

} // namespace

TableMainIni ReadTableMainIni(std::string_view text, TableMainIni d)
{
    const IniDocument ini = IniDocument::Parse(text);
    // Every field is assigned below, so values come from the text or from d, never from the
    // struct's own initialisers.
    TableMainIni s;
    s.classBoard = readBool(ini, "class_board", d.classBoard);
    s.classCardTable = readBool(ini, "class_cardtable", d.classCardTable);
    s.bots = readBool(ini, "bots", d.bots);
    s.minBet = readInt(ini, "min_bet", d.minBet);
    s.maxCountPlayers = readInt(ini, "max_count_players", d.maxCountPlayers);
    s.minCountPlayers = readInt(ini, "min_count_players", d.minCountPlayers);
    s.gameOverAllowed = readBool(ini, "game_over_allow", d.gameOverAllowed);
    s.playersOutAllowed = readBool(ini, "players_out_allow", d.playersOutAllowed);
    s.onlyOneWindow = readBool(ini, "only_one_window", d.onlyOneWindow);
    s.width = readInt(ini, "width", d.width);
    s.height = readInt(ini, "height", d.height);
    return s;
}

} // namespace qv
