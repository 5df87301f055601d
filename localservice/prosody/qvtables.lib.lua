-- Game tables of the local service: a table is opened by a user of the service
-- ("get" of the module "tgam/<game>" with "new"), joined by others (the same
-- request with the table's number), and lives until its last user leaves.
-- The service keeps what a newcomer needs (users, manager, mode, the replicated
-- settings and state as one configuration text, each player's private part)
-- and relays to the other users at the table what one of them changes or sends.
-- Replies and pushes are the texts the clients' tables read; every request is
-- checked against who sent it: only the manager configures, starts and ends,
-- only seated players change a running game's state, each in the own turn.
local configtext = module:require("qvconfigtext");
local userrecord = module:require("qvuserrecord");
local cardplay = module:require("qvcards");
local seating = module:require("qvseats");
local tablechat = module:require("qvtablechat");
local ratelimit = module:require("qvratelimit");
local tablelife = module:require("qvtablelife");
local number = module:require("qvnumbers").whole;

local tables = {};

-- Bounds: a user's tables, a table's users.
local MAX_TABLES_PER_USER, MAX_USERS_PER_TABLE = 16, 64;

-- Server modes as the clients know them.
local MODE_NEW, MODE_HIDDEN, MODE_WAITING, MODE_PLAYING = 0, 1, 2, 4;

-- A service's tables. options: push(username, lines) sends one push;
-- title_of(game) gives a game's display name; log(level, format, ...);
-- grace: seconds a table waits for users whose connection went (60);
-- now(): the clock in seconds.
function tables.new(options)
	local now = options.now or os.time;
	local service = setmetatable({
		tables = {}, next_id = 1, options = options, now = now, grace = options.grace or 60,
		-- A chat line a second and a burst of ten; a voice message in ten seconds and a burst of four.
		limits = ratelimit.new({ chat = { burst = 10, every = 1 }, voice = { burst = 4, every = 10 } }, now),
	}, { __index = tables });
	return service;
end

tablelife.install(tables);

-- ---- Small helpers -------------------------------------------------------------

local function is_true(value)
	return value == "true";
end

function tables:log(level, format, ...)
	if self.options.log then
		self.options.log(level, format, ...);
	end
end

function tables:send(username, lines)
	self.options.push(username, lines);
end

-- ---- One table -----------------------------------------------------------------

local Table = {};
Table.__index = Table;

function Table:user(username)
	return self.records[username];
end

-- The manager may be away, waiting to come back: the role stays with the
-- record the table knew last.
function Table:manager_record()
	return self.records[self.manager] or self.gone[self.manager];
end

function Table:manager_text()
	local manager = self:manager_record();
	return manager.id .. "#" .. manager.name;
end

function Table:started()
	return is_true(self.config:get("m__", "started")) and not is_true(self.config:get("m__", "stopped"));
end

-- The seats of the running game: seat number → user name (lower case), as
-- the manager gave them at the start.
function Table:seats()
	return self.seated or {};
end

-- The seat a user plays in; a seat left during the game (by choice, or past
-- the grace period) is out for the rest of it.
function Table:seat_of(username)
	if self.quit[username] then
		return nil;
	end
	for seat, name in pairs(self:seats()) do
		if name == username then
			return seat;
		end
	end
	return nil;
end

function Table:is_player(username)
	if self:started() then
		return self:seat_of(username) ~= nil;
	end
	return not self.records[username].viewer_only;
end

-- Every user at the table but one (nil: everybody).
function Table:others(except)
	local names = {};
	for _, name in ipairs(self.order) do
		if name ~= except then
			names[#names + 1] = name;
		end
	end
	return names;
end

-- The reply that opens the table in a client: its first line, the state, the
-- manager and the users present (without the creator, who lists itself).
function Table:open_reply(username, kind)
	local lines = {
		table.concat({ self.id, kind, self.title, self.description, self.config_number }, "|"),
	};
	local text = self.config:text();
	if text ~= "" then
		lines[#lines + 1] = "c=" .. text;
	end
	lines[#lines + 1] = "s=" .. self.mode;
	if self.private[username] then
		lines[#lines + 1] = "p=" .. self.private[username];
	end
	lines[#lines + 1] = "m=" .. self:manager_text();
	for _, name in ipairs(self.order) do
		local record = self.records[name];
		if kind ~= "new" then
			lines[#lines + 1] = record.id .. "#" .. record.name .. "|" .. record.text;
		end
	end
	return lines;
end

-- ---- Users coming and going ----------------------------------------------------

-- The user record a client sent, if it is the signed-in user's own.
local function own_record(user, text)
	local record, why = userrecord.decode(text);
	if not record then
		return nil, why;
	end
	if record.id ~= user.id or record.name:lower() ~= user.name then
		return nil, "a user record of somebody else";
	end
	-- The names others see come from the service's account, not the client.
	record.name = user.name;
	return userrecord.with_names(record, user.nickname, user.firstname, user.lastname);
end

function tables:create(user, game, record)
	local id = self.next_id;
	self.next_id = id + 1;
	local nickname = record.nickname;
	local created = setmetatable({
		id = id, game = game, mode = MODE_NEW, config_number = 0, bet = 0,
		title = (self.options.title_of and self.options.title_of(game) or game) .. ", table " .. id,
		description = "Opened by " .. nickname,
		manager = user.name, order = {}, records = {}, private = {}, away = {}, quit = {}, gone = {},
		least_players = self.options.least_players_of and self.options.least_players_of(game) or 1,
		config = configtext.new_state("tgam_" .. game),
	}, Table);
	self.tables[id] = created;
	return created;
end

-- A user comes to the table, or back to it. A seat left during the game stays
-- out: its user comes back as a viewer.
function tables:seat_user(tab, record)
	tab.away[record.name], tab.gone[record.name] = nil, nil;
	local seat = tab:seat_of(record.name);
	if seat then
		tab.config:set("p__" .. seat, "connected", "true");
	end
	if not tab.records[tab.manager] and not tab.away[tab.manager] then
		-- Back at a table that everybody had left: the role is the first comer's.
		tab.manager = record.name;
	end
	if not tab.records[record.name] then
		tab.order[#tab.order + 1] = record.name;
		for _, other in ipairs(tab:others(record.name)) do
			self:send(other, { "tgam_userconnect=" .. tab.id .. "|" .. record.text });
		end
	else
		for _, other in ipairs(tab:others(record.name)) do
			self:send(other, { "changeuser=" .. tab.id .. "|" .. record.id .. "|" .. record.text });
		end
	end
	tab.records[record.name] = record;
end

-- The manager's role passes to the first user who plays, else to anybody.
local function next_manager(tab)
	for _, name in ipairs(tab.order) do
		local record = tab.records[name];
		if not record.viewer_only and not record.invisible then
			return name;
		end
	end
	return tab.order[1];
end

-- The manager's role stays while its holder may come back; a manager who left
-- for good hands it to those still at the table.
function tables:keep_manager(tab)
	if tab.records[tab.manager] or tab.away[tab.manager] or #tab.order == 0 then
		return;
	end
	tab.manager = next_manager(tab);
	for _, other in ipairs(tab.order) do
		self:send(other, { "updtmngr=" .. tab.id .. "/" .. tab:manager_text() });
	end
end

-- A seated player of the running game is out of it: the others hear that the
-- player gave up, and the turns pass the seat by.
function tables:seat_out(tab, username)
	local seat = tab:started() and tab:seat_of(username);
	if not seat then
		return;
	end
	tab.quit[username] = true;
	self:log("info", "Table %d: %s is out of the game", tab.id, username);
	self:announce(tab, "p__" .. seat, { { name = "giveup", value = "true" }, { name = "Enabled", value = "false" } });
end

-- A user whose seat of the running game is out: back at the table, the user
-- only watches and sends no moves for the seat.
function Table:gave_up(username)
	if not self:started() or not self.quit[username] then
		return false;
	end
	for _, name in pairs(self:seats()) do
		if name == username then
			return true;
		end
	end
	return false;
end

-- A user leaves the table: by choice, or (lost) because the connection went,
-- when the table waits the grace period for the user to come back. A player
-- who leaves a running game by choice gives it up.
function tables:remove_user(tab, username, lost)
	local record = tab.records[username];
	if not record then
		return;
	end
	tab.records[username] = nil;
	-- A manager who may come back keeps the role under the last record.
	tab.gone[username] = lost and record or nil;
	for index, name in ipairs(tab.order) do
		if name == username then
			table.remove(tab.order, index);
			break;
		end
	end
	local seat = tab:seat_of(username);
	if seat then
		tab.config:set("p__" .. seat, "connected", "false");
	elseif not lost then
		-- A seated player's own cards wait for the return to the game.
		tab.private[username] = nil;
	end
	if not lost then
		self:seat_out(tab, username);
		tab.quit[username] = true;
	end
	tab.away[username] = lost and self.grace > 0 and self.now() + self.grace or nil;
	for _, other in ipairs(tab.order) do
		self:send(other, { ("tgam_user_offline=%d/%d/%s"):format(tab.id, record.id, username) });
	end
	self:keep_manager(tab);
	self:settle(tab);
end

function tables:tables_of(username)
	local count = 0;
	for _, tab in pairs(self.tables) do
		if tab.records[username] then
			count = count + 1;
		end
	end
	return count;
end

-- A user whose last session ended leaves every table, which waits the grace
-- period for the user to come back.
function tables:leave_all(username)
	for _, tab in pairs(self.tables) do
		self:remove_user(tab, username, true);
	end
end

-- "get": params are the user record, then "new", or the number of the table to
-- join, alone or after a word ("join", "open": the main interface reopens the
-- tables the user is at with "open" and the number).
function tables:open(user, game, params)
	local record, why = own_record(user, params[1]);
	if not record then
		self:log("info", "A table request of %s was refused: %s", user.name, why);
		return { "0|Your user record was not accepted." };
	end
	local too_many = { "0|You are at too many tables already." };
	if params[2] == "new" then
		if self:tables_of(user.name) >= MAX_TABLES_PER_USER then
			return too_many;
		end
		record.viewer_only = false;
		local tab = self:create(user, game, record);
		tab.order[1] = user.name;
		tab.records[user.name] = record;
		self:log("info", "%s opened table %d of %s", user.name, tab.id, game);
		return tab:open_reply(user.name, "new");
	end
	local id = number(params[2]) or number(params[3]);
	local tab = id and self.tables[id];
	if not tab or tab.game ~= game then
		return { (id or 0) .. "|server-removed" };
	end
	if not tab.records[user.name] then
		if #tab.order >= MAX_USERS_PER_TABLE then
			return { "0|This table is full." };
		elseif self:tables_of(user.name) >= MAX_TABLES_PER_USER then
			return too_many;
		end
	end
	self:seat_user(tab, record);
	return tab:open_reply(user.name, "join");
end

-- "updtgamconn": the user record, "open", the table's number; a client that
-- lost its connection comes back to its table when the table still exists.
function tables:reconnect(user, game, params)
	local record = own_record(user, params[1]);
	local id = number(params[3]);
	local tab = id and self.tables[id];
	if not record then
		return { "0|Your user record was not accepted." };
	end
	if not tab or tab.game ~= game then
		return { (id or 0) .. "|server-removed" };
	end
	self:seat_user(tab, record);
	return tab:open_reply(user.name, "open");
end

-- ---- Commands of a table's users -------------------------------------------------

local commands = {};

local function config_reply(tab, ok, message)
	if ok then
		return { "ok=" .. tab.id .. "|" .. message .. "|" };
	end
	return { "no=" .. tab.id .. "|" .. message .. "|" .. tab.config:text() };
end

-- Two sections are the host's, the same in every game: the table's main state
-- and the card section (the command queue, the sequence and the card lists).
-- Whatever else a client wrote there no game has, and every client that comes
-- to the table later would be given it.
local MAIN_PARAMS = {
	config = true, stopped = true, realcountplayers = true, countplayers = true, activeplayerindex = true,
	started = true, ready = true, bank = true, status = true,
};

local function host_param(section, name)
	name = name:lower();
	if section == "m__" then
		return MAIN_PARAMS[name] == true;
	end
	return name == "o__" or name == "s__" or name:match("^data[%w_]*__$") ~= nil;
end

-- A public configuration text of this table's game, or nil and why not.
local function public_text(tab, text)
	local parsed, why = configtext.parse(text);
	if not parsed then
		return nil, why;
	end
	if parsed.name ~= tab.config.manager then
		return nil, "a text of another game";
	end
	for _, section in ipairs(parsed.sections) do
		local prefix = section.name:sub(1, 3):lower();
		if prefix == "r__" or prefix == "v__" then
			return nil, "a private section in a public text";
		end
		local host_section = section.name:lower();
		if host_section == "m__" or host_section == "c__" then
			for _, param in ipairs(section.params) do
				if not host_param(host_section, param.name) then
					return nil, "no game has " .. section.name .. " " .. param.name;
				end
			end
		end
	end
	return parsed;
end

local function private_text(tab, text)
	local parsed, why = configtext.parse(text);
	if not parsed then
		return nil, why;
	end
	if parsed.name ~= tab.config.manager then
		return nil, "a text of another game";
	end
	for _, section in ipairs(parsed.sections) do
		if section.name:lower() ~= "r__" then
			return nil, "a public section in a private text";
		end
	end
	return parsed;
end

-- Relays a merged text to everybody at the table but its sender; an empty
-- text (a change that was the service's alone) is not relayed.
function tables:relay_config(tab, sender, text)
	if text == "" then
		return;
	end
	for _, other in ipairs(tab:others(sender)) do
		self:send(other, { "tgam_changeconf=" .. tab.id, text });
	end
end

-- What the service itself changes in the state, sent to everybody.
function tables:announce(tab, section, params, extra_lines)
	for _, param in ipairs(params) do
		tab.config:set(section, param.name, param.value);
	end
	local text = configtext.section_text(tab.config.manager, section, params);
	for _, name in ipairs(tab.order) do
		local lines = { "tgam_changeconf=" .. tab.id, text };
		for _, line in ipairs(extra_lines or {}) do
			lines[#lines + 1] = line;
		end
		self:send(name, lines);
	end
end

-- The card commands a saved state queued: the service plays them, tells
-- everybody the card lists anew and each player the own hand, which it also
-- keeps in the player's private part for a return to the table. A player
-- moves cards only in the own turn (holds_turn).
function tables:play_cards(tab, sender, queue, holds_turn)
	local public, private = cardplay.play(tab, sender, queue, holds_turn);
	if not public then
		return;
	end
	self:announce(tab, "c__", public);
	for username, params in pairs(private) do
		local held = configtext.new_state(tab.config.manager);
		local parsed = tab.private[username] and configtext.parse(tab.private[username]);
		if parsed then
			held:merge(parsed);
		end
		for _, param in ipairs(params) do
			held:set("r__", param.name, param.value);
		end
		tab.private[username] = held:text();
		if tab.records[username] then
			self:send(username, { "tgam_changeconf=" .. tab.id, configtext.section_text(tab.config.manager, "r__", params) });
		end
	end
end

function tables:set_mode(tab, mode, except)
	if tab.mode == mode then
		return;
	end
	tab.mode = mode;
	for _, other in ipairs(tab:others(except)) do
		self:send(other, { "tgsm=" .. tab.id .. "/" .. mode });
	end
end

-- "tgsm": mode, configuration number, bet. Only the manager changes the mode;
-- anybody else is told the current one.
commands.tgsm = function(self, tab, username, params)
	local mode, config_number, bet = number(params[1]), number(params[2]), number(params[3]);
	if username == tab.manager and mode and mode >= MODE_HIDDEN and mode <= MODE_PLAYING then
		self:set_mode(tab, mode, username);
		tab.config_number = config_number or tab.config_number;
		tab.bet = bet or tab.bet;
	end
	return { "ok=" .. table.concat({ tab.mode, tab.config_number, tab.title, tab.description }, "|") };
end

-- "saveconf": the manager's settings before the start.
commands.saveconf = function(self, tab, username, params)
	if username ~= tab.manager or tab:started() then
		return config_reply(tab, false, "Only the manager changes the settings, before the start.");
	end
	local parsed, why = public_text(tab, params[1]);
	if not parsed then
		return config_reply(tab, false, "The settings were not accepted: " .. why .. ".");
	end
	local relayed, queue = cardplay.take_from(tab.config.manager, parsed, params[1]);
	if not tab.config:merge(parsed) then
		return config_reply(tab, false, "The settings were not accepted: the table holds too much.");
	end
	self:relay_config(tab, username, relayed);
	self:play_cards(tab, username, queue, true);
	return config_reply(tab, true, "saved");
end

-- "changeconf": MyIndex, then a change of the running game's state. The
-- manager's is taken as it is; a player's only where it is the player's to
-- make (the game's values and the turn while it is the player's turn), and
-- only what it changes is passed on.
commands.changeconf = function(self, tab, username, params)
	if not tab:started() or (username ~= tab.manager and not tab:seat_of(username)) then
		return config_reply(tab, false, "Only the players change a running game.");
	end
	local parsed, why = public_text(tab, params[2]);
	local text, holds_turn = params[2], true;
	if parsed and username ~= tab.manager then
		parsed, why, holds_turn = seating.player_change(tab, username, parsed);
		text = parsed and configtext.serialize(tab.config.manager, parsed.sections);
	elseif parsed then
		why = seating.turn_refusal(tab, parsed, true);
		parsed = not why and parsed or nil;
	end
	if not parsed then
		self:log("info", "A change of %s at table %d was refused: %s", username, tab.id, why);
		return config_reply(tab, false, "The change was not accepted: " .. why .. ".");
	end
	local relayed, queue = cardplay.take_from(tab.config.manager, parsed, text);
	if not tab.config:merge(parsed) then
		return config_reply(tab, false, "The change was not accepted: the table holds too much.");
	end
	self:relay_config(tab, username, relayed);
	self:play_cards(tab, username, queue, holds_turn);
	return config_reply(tab, true, "changed");
end

-- The private part of a player is kept for the player alone.
local function save_private(tab, username, text)
	local parsed, why = private_text(tab, text);
	if not parsed then
		return config_reply(tab, false, "The private part was not accepted: " .. why .. ".");
	end
	tab.private[username] = text;
	return config_reply(tab, true, "saved");
end

commands.changeprivconf = function(_, tab, username, params)
	return save_private(tab, username, params[2]);
end

commands.saveprivconf = function(_, tab, username, params)
	return save_private(tab, username, params[1]);
end

-- "starttgame": the manager's configuration text with the seats, then one
-- "id#username" per seat. The previous game's seats and state give way to it;
-- the service marks the game started and ready and tells everybody. A start
-- that cannot be taken is refused as the settings are, with the reason and the
-- table's settings, and leaves the table as it was.
commands.starttgame = function(self, tab, username, params)
	if username ~= tab.manager or tab:started() then
		return { "ok=" .. tab.id };
	end
	local parsed, why = public_text(tab, params[1]);
	if not parsed then
		return config_reply(tab, false, "The game was not started: " .. why .. ".");
	end
	local relayed, queue = cardplay.take_from(tab.config.manager, parsed, params[1]);
	local previous = tab.config.sections;
	tab.config:retain(function(name)
		return name:lower() == "i__";
	end);
	if not tab.config:merge(parsed) then
		tab.config.sections = previous;
		return config_reply(tab, false, "The game was not started: the table holds too much.");
	end
	for name in pairs(tab.private) do
		tab.private[name] = nil;
	end
	tab.seated = seating.from_start(params);
	tab.seat_count = math.max(#params - 1, 0);
	tab.quit = {};
	self:log("info", "Table %d starts with %d seat(s)", tab.id, #params - 1);
	for _, other in ipairs(tab:others(username)) do
		self:send(other, { "tgam_changeconf=" .. tab.id, relayed });
	end
	self:announce(tab, "m__", {
		{ name = "started", value = "true" }, { name = "ready", value = "true" },
	});
	for _, other in ipairs(tab:others(username)) do
		self:send(other, { "starttgame=" .. tab.id });
	end
	self:set_mode(tab, MODE_PLAYING);
	self:play_cards(tab, username, queue, true);
	return { "ok=" .. tab.id };
end

-- "overtgame": the manager ends the running game.
commands.overtgame = function(self, tab, username)
	if username == tab.manager and tab:started() then
		self:announce(tab, "m__", { { name = "stopped", value = "true" } });
		self:set_mode(tab, MODE_WAITING);
	end
	return { "ok=" .. tab.id };
end

-- "outplrstgame": lines of "index|win" for the players who leave the game.
-- The request text separates its parameters by the same CR that joins these
-- lines, so every parameter after the server id holds lines of the list.
commands.outplrstgame = function(self, tab, username, params)
	if username ~= tab.manager or not tab:started() then
		return { "ok=" .. tab.id };
	end
	local by_index = {};
	for seat in pairs(tab:seats()) do
		by_index[number(tab.config:get("p__" .. seat, "index")) or seat] = seat;
	end
	local seats, listed = {}, {};
	for line in table.concat(params, "\r"):gmatch("[^\r\n]+") do
		local index, win = line:match("^(%d+)|(%d+)$");
		local seat = index and by_index[number(index)];
		if seat and number(win) and not listed[seat] then
			listed[seat] = true;
			seats[#seats + 1] = seat;
			self:announce(tab, "p__" .. seat, { { name = "win", value = tostring(number(win)) } });
		end
	end
	if #seats > 0 then
		for _, name in ipairs(tab.order) do
			self:send(name, { "outplrstgame=" .. tab.id .. "/" .. table.concat(seats, ",") });
		end
	end
	return { "ok=" .. tab.id };
end

-- "changeuser": the user's own record changed (away, viewer only, ...).
commands.changeuser = function(self, tab, username, params, user)
	local record = own_record(user, params[1]);
	if record then
		self:seat_user(tab, record);
	end
	return { "ok=" .. tab.id };
end

-- "updtmngr": the manager hands the role over to "id#username".
commands.updtmngr = function(self, tab, username, params)
	local id, name = (params[1] or ""):match("^(%d+)#(.+)$");
	local target = name and tab.records[name:lower()];
	if username ~= tab.manager or not target or target.id ~= number(id) or target.name == username then
		return { "ok=" .. tab.id .. "|no" };
	end
	tab.manager = target.name;
	for _, other in ipairs(tab:others(username)) do
		self:send(other, { "updtmngr=" .. tab.id .. "/" .. tab:manager_text() });
	end
	return { "ok=" .. tab.id .. "|" .. tab:manager_text() };
end

-- The users a recipients text addresses: "*", "p", "v", names and seats
-- ("p__2") separated by ",", or "-," and such names for everybody else.
function Table:recipients(text)
	if text == "*" then
		return self:others(nil);
	end
	local wanted = {};
	if text == "p" or text == "v" then
		for _, name in ipairs(self.order) do
			wanted[name] = self:is_player(name) == (text == "p");
		end
		return self:addressed(wanted, false);
	end
	local exclude = text:sub(1, 2) == "-,";
	local seats = self:seats();
	for item in text:sub(exclude and 3 or 1):gmatch("[^,]+") do
		local seat = item:match("^[pP]__(%d+)$");
		local name = seat and seats[number(seat)] or item:lower();
		wanted[name] = true;
	end
	return self:addressed(wanted, exclude);
end

function Table:addressed(wanted, exclude)
	local names = {};
	for _, name in ipairs(self.order) do
		if (wanted[name] == true) ~= exclude then
			names[#names + 1] = name;
		end
	end
	return names;
end

-- The first value of a command, its type letter taken off.
local function command_name(line)
	return (line or ""):gsub("^%a:", "", 1);
end

-- "sendcmd": recipients, then one typed value per line. Each addressed user
-- gets it as a push; the sender gets it back in the reply when addressed.
-- Commands whose name begins "__" are the host's and come from the manager only.
commands.sendcmd = function(self, tab, username, params)
	local lines = {};
	for i = 2, #params do
		if params[i]:find("[\r\n]") then
			return { "ok=" .. tab.id };
		end
		lines[#lines + 1] = params[i];
	end
	if #lines == 0 or (command_name(lines[1]):sub(1, 2) == "__" and username ~= tab.manager) or tab:gave_up(username) then
		return { "ok=" .. tab.id };
	end
	local reply = { "ok=" .. tab.id };
	for _, name in ipairs(tab:recipients(params[1] or "")) do
		if name == username then
			for _, line in ipairs(lines) do
				reply[#reply + 1] = line;
			end
		else
			local push = { "sendcmd=" .. tab.id .. "|" .. username };
			for _, line in ipairs(lines) do
				push[#push + 1] = line;
			end
			self:send(name, push);
		end
	end
	return reply;
end

commands.msgtxt = tablechat.msgtxt;

-- "drawtgame": "1" agrees to a draw, "0" refuses. When every seated user
-- agrees the game ends in a draw; a refusal withdraws every offer.
commands.drawtgame = function(self, tab, username, params)
	local seat = tab:started() and tab:seat_of(username);
	if not seat then
		return { "ok=" .. tab.id };
	end
	if params[1] ~= "1" then
		local offers = {};
		for other in pairs(tab:seats()) do
			if is_true(tab.config:get("p__" .. other, "draw")) then
				offers[#offers + 1] = other;
			end
		end
		for _, other in ipairs(offers) do
			self:announce(tab, "p__" .. other, { { name = "draw", value = "false" } });
		end
		-- A refusal of nothing offered is no news.
		for _, name in ipairs(#offers > 0 and tab.order or {}) do
			self:send(name, { "noagreedraw=" .. tab.id .. "/" .. username });
		end
		return { "ok=" .. tab.id };
	end
	self:announce(tab, "p__" .. seat, { { name = "draw", value = "true" } });
	for other, name in pairs(tab:seats()) do
		if not tab.quit[name] and not is_true(tab.config:get("p__" .. other, "draw"))
			and not is_true(tab.config:get("p__" .. other, "virtual")) then
			return { "ok=" .. tab.id };
		end
	end
	self:announce(tab, "m__", { { name = "stopped", value = "true" } });
	self:set_mode(tab, MODE_WAITING);
	return { "ok=" .. tab.id };
end

-- "goout": the user leaves the table.
commands["goout"] = function(self, tab, username)
	self:remove_user(tab, username);
	return { "ok=" .. tab.id };
end

-- A request to an open table: the table's number first, then the command's
-- parameters. Requests for a table the user is not at are answered "err",
-- which closes a client's table that the service no longer knows.
function tables:command(user, game, action, params)
	local handler = commands[action];
	if not handler then
		return nil;
	end
	local id = number(params[1]);
	local tab = id and self.tables[id];
	if not tab or tab.game ~= game or not tab.records[user.name] then
		self:log("info", "%s sent %s for table %s that it is not at", user.name, action, tostring(params[1]));
		return { "err" };
	end
	local rest = {};
	for i = 2, #params do
		rest[#rest + 1] = params[i];
	end
	return handler(self, tab, user.name, rest, user);
end

-- The tables that others may join: "id|game|title|manager|mode|users", one a line.
function tables:listing()
	local lines = {};
	local ids = {};
	for id, tab in pairs(self.tables) do
		if (tab.mode == MODE_WAITING or tab.mode == MODE_PLAYING) and #tab.order > 0 then
			ids[#ids + 1] = id;
		end
	end
	table.sort(ids);
	for _, id in ipairs(ids) do
		local tab = self.tables[id];
		local manager = tab:manager_record();
		lines[#lines + 1] = table.concat({ id, tab.game, tab.title, manager.nickname, tab.mode, #tab.order }, "|");
	end
	return lines;
end

return tables;
