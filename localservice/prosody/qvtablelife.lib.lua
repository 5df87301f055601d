-- How long a game table of the local service lives. A user whose connection
-- went keeps the place (and the manager's role) for a grace period, so that
-- "updtgamconn" brings the user back to the game; a seat left by choice, or
-- past the grace period, is out of the game; a game that too few play any
-- more ends, so that the users still at the table may start another; a table
-- without users and without anybody expected back closes.
local life = {};

local MODE_WAITING = 2;

-- Ends a game too few play any more: when every seated player has left, or
-- fewer remain than the game needs (its least number of players, or the
-- seats it started with when they were fewer). Those who remain get the
-- result: each wins. A table nobody is at, and nobody is expected back to,
-- closes.
local function settle(self, tab)
	if tab:started() then
		local seated, remaining = 0, {};
		for seat, name in pairs(tab:seats()) do
			seated = seated + 1;
			if not tab.quit[name] and (tab.records[name] ~= nil or tab.away[name] ~= nil) then
				remaining[#remaining + 1] = seat;
			end
		end
		local bots = math.max((tab.seat_count or seated) - seated, 0);
		local needed = math.min(tab.least_players or 1, tab.seat_count or seated);
		if seated > 0 and (#remaining == 0 or #remaining + bots < needed) then
			self:log("info", "Table %d: %d seated player(s) remain, so the game ends", tab.id, #remaining);
			table.sort(remaining);
			for _, seat in ipairs(remaining) do
				self:announce(tab, "p__" .. seat, { { name = "win", value = "1" } });
			end
			self:announce(tab, "m__", { { name = "stopped", value = "true" } });
			self:set_mode(tab, MODE_WAITING);
		end
	end
	if #tab.order == 0 and next(tab.away) == nil then
		self.tables[tab.id] = nil;
		self.limits:forget(tab.id);
		self:log("info", "Table %d closed: its last user left", tab.id);
	end
end

-- Users whose grace period is over leave for good.
local function expire(self)
	local now = self.now();
	for _, tab in pairs(self.tables) do
		local expired = {};
		for name, deadline in pairs(tab.away) do
			if deadline <= now then
				expired[#expired + 1] = name;
			end
		end
		table.sort(expired);
		for _, name in ipairs(expired) do
			tab.away[name], tab.gone[name] = nil, nil;
			-- Past the grace period a seat of the running game is out, as if left by choice.
			self:seat_out(tab, name);
		end
		if #expired > 0 then
			self:keep_manager(tab);
			settle(self, tab);
		end
	end
end

-- The tables the user may come back to, as start names "tgam/<game>#<table>"
-- joined with "|": those waiting for the user's return, and running games
-- where the user holds a seat and did not leave by choice. Tables the client
-- already has open (their numbers in open_ids) are left out.
local function running_for(self, username, open_ids)
	local open, ids = {}, {};
	for _, id in ipairs(open_ids) do
		open[id] = true;
	end
	for id, tab in pairs(self.tables) do
		local expected = tab.away[username] or (tab:started() and tab:seat_of(username) and not tab.quit[username]);
		if expected and not tab.records[username] and not open[tostring(id)] then
			ids[#ids + 1] = id;
		end
	end
	table.sort(ids);
	local entries = {};
	for _, id in ipairs(ids) do
		entries[#entries + 1] = "tgam/" .. self.tables[id].game .. "#" .. id;
	end
	return table.concat(entries, "|");
end

function life.install(tables)
	tables.settle = settle;
	tables.expire = expire;
	tables.running_for = running_for;
end

return life;
