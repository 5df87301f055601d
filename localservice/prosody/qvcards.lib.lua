-- The cards of the local service's game tables. A client never changes the
-- cards others see: it queues card commands in the parameter "o__" of section
-- "c__" and saves; the service plays them on its own copy of the cards, writes
-- the card lists anew and empties the queue, which tells the client it may
-- queue again. Commands: "create#", "shuffle#", "move#", "sort#", "data#", their
-- fields joined with "#", several joined with "/".
--
-- Only the service knows every card: a card list that others may not read
-- carries bare card numbers (the card's id, below 1024), a list they may read
-- carries whole card codes (id, suit, value and data word in one number).
-- Decks and hands are face down for everybody, except that each player gets
-- the codes of the own hand in the private section "r__"; every other group
-- lies face up.
local configtext = module:require("qvconfigtext");

local cards = {};

local MAX_CARDS, MAX_COMMANDS, MAX_FIELD = 1024, 256, 64;

-- ---- Card codes --------------------------------------------------------------

local function card_id(code)
	return code % 1024;
end

-- The face of a code (suit, value and data word) without its id.
local function face(code)
	return code // 1024;
end

local function value_of(code)
	return (code // 8192) % 16;
end

local function suit_of(code)
	return (code // 1024) % 8;
end

local function plain(name)
	return name ~= nil and #name <= MAX_FIELD and name:match("^[%w_]+$") ~= nil;
end

-- An unsigned 32-bit number of a card list or a command, a leading "+" allowed.
local function number(text)
	local digits = text and text:match("^%+?(%d+)$");
	local value = digits and #digits <= 10 and tonumber(digits);
	if value and value < 2 ^ 32 then
		return math.tointeger(value);
	end
	return nil;
end

-- ---- A table's cards ---------------------------------------------------------

-- The cards of one table (one card table of one game table): the code of
-- every card by id, and each group's card ids in order.
local function state_of(tab, table_name)
	tab.cards = tab.cards or {};
	local state = tab.cards[table_name];
	if not state then
		state = { codes = {}, groups = {}, decks = {}, shuffles = 0 };
		tab.cards[table_name] = state;
	end
	return state;
end

local function group(state, name)
	local list = state.groups[name];
	if not list then
		list = {};
		state.groups[name] = list;
	end
	return list;
end

local function is_hand(name)
	return name:match("^p__%d+$") ~= nil;
end

-- The user whose hand a group "p__" and a starting index is: the seat that
-- starts at that index.
local function hand_owner(tab, name)
	local start = number(name:match("^p__(%d+)$"));
	local seats = tab:seats();
	for seat, username in pairs(seats) do
		if number(tab.config:get("p__" .. seat, "startingindex")) == start then
			return username;
		end
	end
	return start and seats[start];
end

-- Only its player, or the manager who deals, takes cards out of a hand; the
-- hand of a player who is away, or out of the game, is nobody's to take from.
local function may_take_from(tab, sender, name)
	local owner = hand_owner(tab, name);
	if owner and owner ~= sender and (tab.records[owner] == nil or tab.quit[owner]) then
		return false;
	end
	return sender == tab.manager or owner == sender;
end

-- A small generator of its own, so that a seed shuffles alike on every Lua.
local function generator(seed)
	local state = seed % 2147483647;
	if state <= 0 then
		state = state + 2147483646;
	end
	return function(n)
		state = (state * 48271) % 2147483647;
		return state % n + 1;
	end
end

-- The seed of the next shuffle: the game's setting "shuffle_seed" when it is
-- a positive number (tables that must deal alike every time), else the clock.
local function next_seed(tab, state)
	state.shuffles = state.shuffles + 1;
	local setting = number(tab.config:get("i__", "shuffle_seed"));
	if setting and setting > 0 then
		return setting * 31 + state.shuffles;
	end
	return os.time() * 7919 + math.floor(os.clock() * 1000000) + state.shuffles;
end

local function permute(list, random)
	for i = #list, 2, -1 do
		local j = random(i);
		list[i], list[j] = list[j], list[i];
	end
end

-- ---- The commands ------------------------------------------------------------

local play = {};

-- "create#": table, deck, the codes of all its cards. The deck is made anew;
-- only the manager, who deals, makes decks.
play.create = function(tab, state, fields, touched, sender)
	local deck = fields[2];
	if sender ~= tab.manager or not plain(deck) then
		return false;
	end
	local list, taken = {}, {};
	for item in (fields[3] or ""):gmatch("[^|]+") do
		local code = number(item);
		if not code or #list >= MAX_CARDS or taken[card_id(code)] then
			return false;
		end
		state.codes[card_id(code)] = code;
		list[#list + 1] = card_id(code);
		taken[card_id(code)] = true;
	end
	-- Cards the new deck takes leave the groups that held them.
	for _, held in pairs(state.groups) do
		for i = #held, 1, -1 do
			if taken[held[i]] then
				table.remove(held, i);
			end
		end
	end
	state.groups[deck] = list;
	state.decks[deck] = true;
	touched[deck] = true;
	return true;
end

-- "shuffle#": table, deck (the manager's). The deck's cards swap their faces
-- among their ids and their places in the list, so that an id tells nothing
-- of its card.
play.shuffle = function(tab, state, fields, touched, sender)
	local deck = fields[2];
	if sender ~= tab.manager or not plain(deck) or not state.decks[deck] then
		return false;
	end
	local list = state.groups[deck];
	local random = generator(next_seed(tab, state));
	local faces = {};
	for i, id in ipairs(list) do
		faces[i] = face(state.codes[id] or id);
	end
	permute(faces, random);
	for i, id in ipairs(list) do
		state.codes[id] = faces[i] * 1024 + id;
	end
	permute(list, random);
	touched[deck] = true;
	return true;
end

-- Takes a card out of a list; with `only_look`, just tells whether it is there.
local function take(list, id, only_look)
	for i, held in ipairs(list) do
		if held == id then
			if not only_look then
				table.remove(list, i);
			end
			return true;
		end
	end
	return false;
end

-- "move#": source table, source group, ids, receiving table, receiving group,
-- index. Each id found leaves the source and goes before the element at the
-- index (the end for -1 or an index past it), as the client moved it.
play.move = function(tab, state, fields, touched, sender, holds_turn)
	local source, receiver, index = fields[2], fields[5], tonumber(fields[6] or "");
	-- A move of cards is a move of the game: the player's whose turn it is,
	-- or the manager's, who deals.
	if sender ~= tab.manager and not holds_turn then
		return false;
	end
	-- Cards stay on their card table.
	if fields[4] ~= fields[1] or not plain(source) or not plain(receiver) or source == receiver or not index then
		return false;
	end
	if is_hand(source) and not may_take_from(tab, sender, source) then
		return false;
	end
	-- The manager deals; anybody else draws from a deck into the own hand only,
	-- so no card of a deck is turned face up but by the manager.
	if state.decks[source] and sender ~= tab.manager and (not is_hand(receiver) or hand_owner(tab, receiver) ~= sender) then
		return false;
	end
	local from, to = group(state, source), group(state, receiver);
	for item in (fields[3] or ""):gmatch("[^|]+") do
		local id = number(item);
		if id and id < MAX_CARDS and take(from, id) then
			if index < 0 or index >= #to then
				to[#to + 1] = id;
			else
				table.insert(to, index + 1, id);
			end
		end
	end
	touched[source], touched[receiver] = true, true;
	return true;
end

-- Sort keys of the four orders: by value, by value downwards, by suit, by suit downwards.
local orders = {
	[0] = function(code) return value_of(code) * 8 + suit_of(code); end,
	[1] = function(code) return -(value_of(code) * 8 + suit_of(code)); end,
	[2] = function(code) return suit_of(code) * 16 + value_of(code); end,
	[3] = function(code) return -(suit_of(code) * 16 + value_of(code)); end,
};

-- "sort#": table, group, order. A hand is its player's (or the manager's) to
-- sort; a deck the manager's, as sorting it would tell its order.
play.sort = function(tab, state, fields, touched, sender)
	local name, key = fields[2], orders[tonumber(fields[3] or "")];
	if not plain(name) or not key or not state.groups[name] or (is_hand(name) and not may_take_from(tab, sender, name))
		or (state.decks[name] and sender ~= tab.manager) then
		return false;
	end
	local list = state.groups[name];
	table.sort(list, function(a, b)
		local ka, kb = key(state.codes[a] or a), key(state.codes[b] or b);
		if ka == kb then
			return a < b;
		end
		return ka < kb;
	end);
	touched[name] = true;
	return true;
end

-- "data#": table, group, card id, data word (its low 15 bits are kept); the
-- card must lie in that group, and a hand's cards are its player's.
play.data = function(tab, state, fields, touched, sender)
	local name, id, data = fields[2], number(fields[3]), number(fields[4]);
	if not plain(name) or not id or id >= MAX_CARDS or not data or not state.codes[id] then
		return false;
	end
	if not take(state.groups[name] or {}, id, true) or (is_hand(name) and not may_take_from(tab, sender, name)) then
		return false;
	end
	state.codes[id] = (data % 32768) * 131072 + state.codes[id] % 131072;
	touched[name] = true;
	return true;
end

-- ---- The lists as the clients get them ---------------------------------------

local function list_text(state, name, faces_shown)
	local items = {};
	for _, id in ipairs(state.groups[name] or {}) do
		items[#items + 1] = tostring(faces_shown and state.codes[id] or id);
	end
	return '"' .. table.concat(items, "|") .. '"';
end

-- Only the service writes the card lists that others see, and the queue is
-- the service's alone: both leave a client's configuration text. Returns the
-- text to pass on to the others (the client's own when nothing was taken out,
-- empty when nothing is left) and the queue (empty when none).
function cards.take_from(manager, parsed, text)
	local queue, taken = "", false;
	for _, section in ipairs(parsed.sections) do
		if section.name:lower() == "c__" then
			local kept = {};
			for _, param in ipairs(section.params) do
				local name = param.name:lower();
				if name == "o__" then
					queue = (param.value:gsub('^"', ""):gsub('"$', ""));
					taken = true;
				elseif name:match("^data.+__$") then
					taken = true;
				else
					kept[#kept + 1] = param;
				end
			end
			section.params = kept;
		end
	end
	if not taken then
		return text, queue;
	end
	return configtext.serialize(manager, parsed.sections), queue;
end

-- Plays a table's queued commands (the queue text a client saved). Returns
-- nil for an empty queue; else the public parameters of section "c__" (the
-- queue emptied, the lists written anew) and, by user name, the private
-- parameters of section "r__". sender: the user who saved the queue;
-- holds_turn: whether it is the sender's turn.
function cards.play(tab, sender, queue, holds_turn)
	if queue == nil or queue == "" then
		return nil;
	end
	local touched_by_table, count = {}, 0;
	for command in queue:gmatch("[^/]+") do
		count = count + 1;
		if count > MAX_COMMANDS then
			break;
		end
		local keyword, rest = command:match("^(%a+)#(.*)$");
		local fields = {};
		for field in ((rest or "") .. "#"):gmatch("([^#]*)#") do
			fields[#fields + 1] = field;
		end
		local table_name = fields[1];
		local handler = keyword and play[keyword];
		if handler and plain(table_name) then
			local state = state_of(tab, table_name);
			touched_by_table[table_name] = touched_by_table[table_name] or {};
			handler(tab, state, fields, touched_by_table[table_name], sender, holds_turn);
		end
	end
	local public, private = { { name = "o__", value = '""' } }, {};
	for table_name, touched in pairs(touched_by_table) do
		local state = state_of(tab, table_name);
		local names = {};
		for name in pairs(touched) do
			names[#names + 1] = name;
		end
		table.sort(names);
		for _, name in ipairs(names) do
			local hidden = state.decks[name] or is_hand(name);
			public[#public + 1] = { name = "data" .. name .. table_name .. "__", value = list_text(state, name, not hidden) };
			local owner = is_hand(name) and hand_owner(tab, name);
			if owner then
				private[owner] = private[owner] or {};
				local params = private[owner];
				params[#params + 1] = { name = "data" .. table_name .. "__", value = list_text(state, name, true) };
			end
		end
	end
	return public, private;
end

return cards;
