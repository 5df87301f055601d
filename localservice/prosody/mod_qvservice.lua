-- The service side of qv's request channel: answers the requests that qv sends
-- in the private namespace (the sign-in request with the main interface's
-- package, dialog packages, the few actions our own scripts use), serves the
-- content archives over HTTP on loopback, and sends pushes that the start
-- script's control command drops into the spool folder.
local st = require "util.stanza";
local new_id = require "util.id".short;
local nodeprep = require "util.encodings".stringprep.nodeprep;
local lfs = require "lfs";

local packing = module:require("qvpacking");
local packages = module:require("qvpackages");
local tables_lib = module:require("qvtables");
local voice_lib = module:require("qvvoice");

local NS = "urn:xmpp:reqqv";
local host = module.host;

local package_root = module:get_option_path("qvservice_packages");
local content_root = module:get_option_path("qvservice_content");
local spool = module:get_option_path("qvservice_spool");
local content_url = module:get_option_string("qvservice_content_url", "");

local accounts = module:open_store("accounts");

-- The accounts of signed-in users, read from the store once per sign-in
-- rather than at every request (a file read and parse each); this module
-- writes them through.
local account_cache = {};

local function account_of(username)
	local account = account_cache[username];
	if not account then
		account = accounts:get(username);
		account_cache[username] = account;
	end
	return account;
end
local notifications = module:open_store("qvnotifications");

-- The open game tables and their voice messages; made once the push function exists (below).
local game_tables, voice_messages;

module:add_feature(NS);

-- ---- Requests ----------------------------------------------------------------

-- The request text: language, kind, module, version line, action, the hash
-- line of a "get", then the parameters; lines end in CR.
local function parse_request(text)
	local lines = {};
	for line in (text:gsub("\n", "\r") .. "\r"):gmatch("([^\r]*)\r") do
		lines[#lines + 1] = line;
	end
	if #lines < 5 then
		return nil;
	end
	local request = {
		lang = lines[1], kind = lines[2], module = lines[3]:lower(), version = lines[4], action = lines[5];
		params = {};
	};
	local first_param = 6;
	if request.action == "get" then
		request.hash = lines[6] or "*";
		first_param = 7;
	end
	-- A line break inside a parameter travels as the escape "[%u13%]".
	for i = first_param, #lines do
		request.params[#request.params + 1] = (lines[i]:gsub("%[%%u13%%%]", "\r"));
	end
	return request;
end

-- The hash line of a "get": the content hash the client holds, "#" and the
-- hash of its cached package.
local function held_hashes(hash_line)
	local content, cached = (hash_line or "*"):match("^([^#]*)#?(.*)$");
	return content or "*", cached or "";
end

local function unread(username)
	local stored = notifications:get(username);
	return stored and stored.items or {};
end

-- The reply header lines that fill the signed-in user's record.
local function user_headers(username, account)
	return {
		"$id$=" .. (account.id or 0),
		"$nm$=" .. username,
		"$ni$=" .. (account.nickname or username),
		"$fi$=" .. (account.firstname or ""),
		"$li$=" .. (account.lastname or ""),
		"$sx$=" .. (account.gender or 0),
		"$lr$=" .. (account.level or 0),
		"$ru$=" .. (account.runits or 0),
		"$cn$=" .. #unread(username),
		"$in$=0/0",
	};
end

local function append(target, lines)
	for _, line in ipairs(lines) do
		target[#target + 1] = line;
	end
end

-- A package reply: the bundle unless the client's cached copy is the same, and
-- the content descriptor unless the client already holds that content.
local function package_reply(name, hash_line, reply_lines)
	local bundle = packages.bundle(package_root, name);
	if not bundle then
		return nil;
	end
	local held_content, held_package = held_hashes(hash_line);
	local lines = {};
	append(lines, reply_lines);
	if held_package:lower() ~= bundle.hash then
		lines[#lines + 1] = "[INTERF_BEGIN]";
		append(lines, bundle.lines);
		lines[#lines + 1] = "[INTERF_END]";
	end
	local content = content_root and packages.content(content_root, content_url, name);
	if content and held_content:lower() ~= content.h then
		append(lines, {
			"[CONTS_BEGIN]",
			"h=" .. content.h, "u=" .. content.u, "s=" .. content.s, "c=" .. content.c, "m=" .. content.m,
			"[CONTS_END]",
		});
	end
	return lines;
end

local handlers = {};

-- The sign-in request: who the user is, then the main interface.
handlers["mwnd/qv get"] = function(username, account, request)
	local lines = user_headers(username, account);
	append(lines, package_reply("mwnd_qv", request.hash, {}) or { "err" });
	return lines;
end

-- Table games the user may come back to, but for those the client has open
-- (their numbers are the parameters): "tgam/<game>#<table>" joined with "|".
handlers["mwnd/qv checkmytabgams"] = function(username, _, request)
	local entries = game_tables:running_for(username, request.params);
	return { entries ~= "" and entries or "no" };
end

handlers["mwnd/qv invcapwear"] = function()
	return { "ok" };
end

-- The unread notifications, newest first, one a line; reading them marks them read.
handlers["mwnd/qv notifications"] = function(username)
	local items = unread(username);
	local lines = {};
	for i = #items, 1, -1 do
		lines[#lines + 1] = items[i];
	end
	notifications:set(username, nil);
	if #lines == 0 then
		lines[1] = "none";
	end
	return lines;
end

-- The tables that others may join, one a line; "none" when there is none.
handlers["mwnd/qv tables"] = function()
	local lines = game_tables:listing();
	return #lines > 0 and lines or { "none" };
end

-- A table game's requests: "get" opens a table (its package first), the
-- others act on an open table.
local function table_answer(username, account, request, game)
	-- Names travel in "|"-separated fields: the account's own, made safe.
	local function safe(text)
		return (tostring(text or ""):gsub("[|%c]", " "));
	end
	local user = {
		name = username, id = account.id or 0, nickname = safe(account.nickname or username),
		firstname = safe(account.firstname), lastname = safe(account.lastname),
	};
	if request.action == "get" then
		if not packages.bundle(package_root, "tgam_" .. game) then
			return { "0|There is no such game." };
		end
		return package_reply("tgam_" .. game, request.hash, game_tables:open(user, game, request.params));
	elseif request.action == "updtgamconn" then
		return game_tables:reconnect(user, game, request.params);
	elseif request.action == "msgvc" then
		return voice_messages:command(user, game, request.params);
	end
	return game_tables:command(user, game, request.action, request.params) or { "err" };
end

local function answer(username, account, request)
	local handler = handlers[request.module .. " " .. request.action];
	if handler then
		return handler(username, account, request);
	end
	local game = request.module:match("^tgam/(.+)$");
	if game and packages.valid_name(game) then
		return table_answer(username, account, request, game);
	end
	local dialog = request.module:match("^dlgs/(.+)$");
	if dialog and request.action == "get" then
		return package_reply("dlgs_" .. dialog, request.hash, { "ok" }) or { "err" };
	end
	return { "err" };
end

module:hook("iq-get/host/" .. NS .. ":reqqv", function(event)
	local origin, stanza = event.origin, event.stanza;
	local username = origin.type == "c2s" and origin.username;
	local account = username and account_of(username);
	if not account then
		origin.send(st.error_reply(stanza, "auth", "forbidden"));
		return true;
	end
	local text, why = packing.unpack(stanza:get_child_text("reqqv", NS) or "");
	local request = text and parse_request(text);
	if not request then
		module:log("info", "Refused a request of %s: %s", username, why or "malformed");
		origin.send(st.error_reply(stanza, "modify", "bad-request"));
		return true;
	end
	module:log("info", "%s asks %s %s", username, request.module, request.action);
	local reply = table.concat(answer(username, account, request), "\r\n");
	origin.send(st.reply(stanza):tag("reqqv", { xmlns = NS }):text(packing.pack(reply)));
	return true;
end);

-- ---- Pushes ------------------------------------------------------------------

-- Sends one push to every signed-in session of the user; how many got it.
local function push(username, lines)
	local bare = prosody.bare_sessions[username .. "@" .. host];
	if not bare or #lines == 0 then
		return 0;
	end
	local packed = packing.pack(table.concat(lines, "[%u13%]"));
	local sent = 0;
	for _, session in pairs(bare.sessions) do
		if session.full_jid then
			session.send(st.iq({ type = "set", from = host, to = session.full_jid, id = new_id() })
				:tag("reqqv", { xmlns = NS }):text(packed));
			sent = sent + 1;
		end
	end
	return sent;
end

-- A section of a game's main.ini.
local function game_ini_section(game, name)
	local file = io.open(package_root .. "/tgam_" .. game .. "/main.ini", "rb");
	local text = file and file:read("a") or "";
	if file then
		file:close();
	end
	return text:match("%[" .. name .. "%]([^%[]*)") or "";
end

-- A game's display name: "title" of the section [service] of its main.ini.
local function game_title(game)
	local title = game_ini_section(game, "service"):match("\ntitle=([^\r\n]+)") or game;
	return (title:gsub("[|%c]", " "));
end

-- The fewest players a game is played by: "min_count_players" of [init].
local function game_least_players(game)
	local least = tonumber(game_ini_section(game, "init"):match("\nmin_count_players=(%d+)") or "");
	return least and least >= 1 and least <= 64 and least or 1;
end

game_tables = tables_lib.new({
	push = push,
	title_of = game_title,
	least_players_of = game_least_players,
	grace = module:get_option_number("qvservice_table_grace", 60),
	now = require "util.time".now,
	log = function(level, format, ...)
		module:log(level, format, ...);
	end,
});

voice_messages = voice_lib.new({
	tables = game_tables,
	push = push,
	url_base = module:get_option_string("qvservice_voice_url", (content_url:gsub("/qvcontent$", "/qvvoice"))),
	log = function(level, format, ...)
		module:log(level, format, ...);
	end,
});
voice_messages:serve();

-- A user whose last session ended leaves the tables it was at.
module:hook("resource-unbind", function(event)
	local session = event.session;
	if session.username and not prosody.bare_sessions[session.username .. "@" .. host] then
		account_cache[session.username] = nil;
		game_tables:leave_all(session.username);
	end
end);

local function valid_user(name)
	local node = name and nodeprep(name);
	return node and node == name and accounts:get(node) ~= nil;
end

-- One order of the control command turned into push lines for one user.
local order_lines = {
	online = function(_, value)
		if valid_user(value) then
			return "presenceonsite=" .. value;
		end
	end,
	notify = function(username, value)
		local stored = notifications:get(username) or { items = {} };
		stored.items[#stored.items + 1] = value;
		notifications:set(username, stored);
		return "newnotifications=" .. #stored.items;
	end,
	runits = function(username, value)
		local total = tonumber(value);
		if not total or total ~= math.floor(total) or math.abs(total) > 2 ^ 31 - 1 then
			return nil;
		end
		local account = accounts:get(username);
		local change = total - (account.runits or 0);
		account.runits = total;
		accounts:set(username, account);
		account_cache[username] = account;
		return ("runits=%d/%d"):format(total, change);
	end,
	line = function(_, value)
		return value;
	end,
};

-- A spool file: "to=<user or *>", then orders "<kind>=<value>", one a line.
local function run_orders(text)
	local targets, orders = {}, {};
	for line in text:gmatch("[^\r\n]+") do
		local key, value = line:match("^(%w+)=(.*)$");
		if key == "to" and value == "*" then
			for username in pairs(prosody.hosts[host].sessions or {}) do
				targets[#targets + 1] = username;
			end
		elseif key == "to" and valid_user(value) then
			targets[#targets + 1] = value;
		elseif key and order_lines[key] then
			orders[#orders + 1] = { key, value };
		end
	end
	local delivered, problems = 0, {};
	for _, username in ipairs(targets) do
		local lines = {};
		for _, order in ipairs(orders) do
			local pushed = order_lines[order[1]](username, order[2]);
			if pushed then
				lines[#lines + 1] = pushed;
			else
				problems[#problems + 1] = "bad " .. order[1] .. ": " .. order[2];
			end
		end
		delivered = delivered + push(username, lines);
	end
	if #targets == 0 then
		problems[#problems + 1] = "no such user";
	end
	return delivered, problems;
end

local function write_file(path, text)
	local file = io.open(path, "wb");
	if file then
		file:write(text);
		file:close();
	end
end

local function drain_spool()
	if not spool or lfs.attributes(spool, "mode") ~= "directory" then
		return;
	end
	local names = {};
	for name in lfs.dir(spool) do
		if name:match("^[%w%-]+%.push$") then
			names[#names + 1] = name;
		end
	end
	table.sort(names);
	for _, name in ipairs(names) do
		local path = spool .. "/" .. name;
		local file = io.open(path, "rb");
		local text = file and file:read("a") or "";
		if file then
			file:close();
		end
		os.remove(path);
		local delivered, problems = run_orders(text);
		module:log("info", "Push %s delivered to %d session(s)", name, delivered);
		write_file(spool .. "/" .. name:gsub("%.push$", ".done"),
			"delivered=" .. delivered .. "\n" .. table.concat(problems, "\n"));
	end
end

module:add_timer(0.2, function()
	drain_spool();
	return 0.2;
end);

module:add_timer(1, function()
	game_tables:expire();
	return 1;
end);

-- ---- Content archives --------------------------------------------------------

module:depends("http");

module:provides("http", {
	name = "qvcontent";
	route = {
		["GET /*"] = function(event, path)
			if not content_root or not path or not path:match("^[a-z][a-z0-9_]*%.zip$") then
				return 404;
			end
			local file = io.open(content_root .. "/" .. path, "rb");
			if not file then
				return 404;
			end
			local data = file:read("a");
			file:close();
			event.response.headers.content_type = "application/zip";
			return data;
		end;
	};
});
