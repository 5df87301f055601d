-- How long a game table of the local service lives. A user whose connection
-- went keeps the place for a grace period, so that "updtgamconn" brings the
-- user back to the game; a game whose seated players have all left (by
-- choice, or past the grace period) ends, so that the users still at the
-- table may start another; a table without users and without anybody
-- expected back closes.
local life = {};

local MODE_WAITING = 2;

-- Ends a game nobody plays any more, and closes a table nobody is at.
local function settle(self, tab)
	if tab:started() then
		local seated, held = false, false;
		for _, name in pairs(tab:seats()) do
			seated = true;
			held = held or tab.records[name] ~= nil or tab.away[name] ~= nil;
		end
		if seated and not held then
			self:log("info", "Table %d: every seated player has left, so the game ends", tab.id);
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
		local expired = false;
		for name, deadline in pairs(tab.away) do
			if deadline <= now then
				tab.away[name] = nil;
				expired = true;
			end
		end
		if expired then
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
