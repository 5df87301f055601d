-- Who sits where at a running game, as the service keeps it. The seats are
-- the ones the manager gave with "starttgame" ("id#username" per seat); the
-- replicated seat sections ("p__N" with "username", "startingindex", ...)
-- travel through every client, so they never decide whose hand a card list
-- is. Whose turn it is, and what a player who is not the manager may change
-- in the replicated state, is decided here too.
local number = module:require("qvnumbers").whole;

local seats = {};

-- Parameters of "m__" that start, stop and size the game: the manager's.
local MANAGER_MAIN = {
	started = true, stopped = true, ready = true, realcountplayers = true, countplayers = true, config = true,
};

-- Parameters of a seat that say who sits there and where it plays: the manager's.
local SEAT_IDENTITY = {
	id = true, username = true, nickname = true, startingindex = true, index = true, virtual = true, gender = true,
};

-- Parameters of a seat that the service itself writes: whether the seat is
-- still in the game (a seat given up), its result and its offer of a draw.
local SEAT_KEPT = { giveup = true, enabled = true, win = true, draw = true };

local MAX_SEATS = 64;

-- The seats of a start request's parameters after the configuration text:
-- seat number → user name (lower case); bots (id 0) and malformed entries
-- hold no seat a user could claim.
function seats.from_start(params)
	local taken = {};
	for seat = 1, math.min(#params - 1, MAX_SEATS) do
		local id, name = (params[seat + 1] or ""):match("^(%d+)#([^|#%c]+)$");
		if id and tonumber(id) ~= 0 then
			taken[seat] = name:lower();
		end
	end
	return taken;
end

-- A value as the clients compare it: quotes and case do not count.
local function comparable(value)
	return (tostring(value or ""):gsub('^"', ""):gsub('"$', ""):lower());
end

-- The seat whose turn it is: "m__"."ActivePlayerIndex" names it by number.
local function active_seat(state)
	return number(comparable(state:get("m__", "ActivePlayerIndex")));
end

-- A seat given up, or passed by in the turns.
local function out_of_game(state, seat)
	return comparable(state:get("p__" .. seat, "giveup")) == "true"
		or comparable(state:get("p__" .. seat, "Enabled")) == "false";
end

-- The seat after `seat` that still takes turns, in the clients' order of play.
local function next_in_turn(tab, seat)
	local count = tab.seat_count or 0;
	for step = 1, count - 1 do
		local candidate = (seat - 1 + step) % count + 1;
		if not out_of_game(tab.config, candidate) then
			return candidate;
		end
	end
	return nil;
end

local function value_in(parsed, section_name, param_name)
	for _, section in ipairs(parsed.sections) do
		if section.name:lower() == section_name then
			for _, param in ipairs(section.params) do
				if param.name:lower() == param_name then
					return param.value;
				end
			end
		end
	end
	return nil;
end

-- Whether a seat holds the turn for a change: it is the seat whose turn it
-- is, or the turn lies with a seat out of the game, which the clients pass
-- by: the next seat that plays takes it for itself.
local function holds_turn(tab, seat, parsed)
	local active = active_seat(tab.config);
	if not seat or not active then
		return false;
	end
	if seat == active then
		return true;
	end
	if active < 1 or active > (tab.seat_count or 0) or not out_of_game(tab.config, active) then
		return false;
	end
	return next_in_turn(tab, active) == seat
		and number(comparable(value_in(parsed, "m__", "activeplayerindex"))) == seat;
end

-- Whether a value of "m__"."ActivePlayerIndex" gives the turn to a seat of
-- the running game; with `none_allowed`, 0 (nobody's turn) too.
local function names_a_seat(tab, value, none_allowed)
	local seat = number(comparable(value));
	return seat ~= nil and seat <= (tab.seat_count or 0) and (seat >= 1 or none_allowed);
end

-- Why a change may not pass the turn as it does, or nil: a turn given to a
-- seat the game does not have stalls the game for everybody. The manager's
-- game may leave the turn with nobody (0) between its steps.
function seats.turn_refusal(tab, parsed, by_manager)
	for _, section in ipairs(parsed.sections) do
		if section.name:lower() == "m__" then
			for _, param in ipairs(section.params) do
				if param.name:lower() == "activeplayerindex" and not names_a_seat(tab, param.value, by_manager) then
					return "the turn goes only to a seat of the game";
				end
			end
		end
	end
	return nil;
end

-- Why a player who is not the manager may not change a parameter, or nil.
-- The card section's lists are the service's and its queue is checked
-- command by command. section and param are in lower case; where names them
-- as the player wrote them.
local function refusal(tab, section, param, holds_turn, where)
	local whose;
	if section == "m__" then
		whose = MANAGER_MAIN[param] and "the manager";
	elseif section:match("^p__%d+$") then
		local seat = number(section:sub(4));
		if not seat or seat < 1 or seat > (tab.seat_count or 0) then
			return "the game has no seat " .. where;
		end
		whose = (SEAT_IDENTITY[param] and "the manager") or (SEAT_KEPT[param] and "the service");
	elseif section == "i__" then
		whose = "the manager";
	elseif section == "c__" then
		return nil;
	end
	if whose then
		return "only " .. whose .. " changes " .. where;
	elseif not holds_turn then
		return "only the player whose turn it is changes " .. where;
	end
	return nil;
end

-- A change that a seated player who is not the manager sends to a running
-- game: what of it is news (the parameters whose value differs from the
-- table's), and whether the player holds the turn; or nil and why it is
-- refused. What repeats the table's state is not passed on, so that a copy
-- a client kept from before a move cannot set the others back; and whether a
-- seat's user is at the table ("connected") is the service's to say, so a
-- player's view of it is left out.
function seats.player_change(tab, username, parsed)
	local turn = holds_turn(tab, tab:seat_of(username), parsed);
	local news = { name = parsed.name, sections = {} };
	for _, section in ipairs(parsed.sections) do
		local name = section.name:lower();
		local kept = { name = section.name, params = {} };
		for _, param in ipairs(section.params) do
			local key = param.name:lower();
			local presence = key == "connected" and name:match("^p__%d+$");
			if not presence and comparable(param.value) ~= comparable(tab.config:get(section.name, param.name)) then
				local why = refusal(tab, name, key, turn, section.name .. " " .. param.name);
				if why then
					return nil, why;
				end
				kept.params[#kept.params + 1] = param;
			end
		end
		news.sections[#news.sections + 1] = kept;
	end
	local why = seats.turn_refusal(tab, news, false);
	if why then
		return nil, why;
	end
	return news, nil, turn;
end

return seats;
