-- Who sits where at a running game, as the service keeps it. The seats are
-- the ones the manager gave with "starttgame" ("id#username" per seat); the
-- replicated seat sections ("p__N" with "username", "startingindex", ...)
-- travel through every client, so they never decide whose hand a card list
-- is. What a user who is not the manager may change in the replicated state
-- is checked here too.
local seats = {};

-- Parameters of "m__" that start, stop and size the game: the manager's.
local MANAGER_MAIN = {
	started = true, stopped = true, ready = true, realcountplayers = true, countplayers = true, config = true,
};

-- Parameters of a seat that say who sits there, and whether the seat is still
-- in the game (the service itself marks a seat given up): the manager's.
local SEAT_IDENTITY = {
	id = true, username = true, nickname = true, startingindex = true, virtual = true, gender = true,
	giveup = true, enabled = true,
};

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

-- Why a change of a user who is not the manager is refused, or nil when it
-- may be taken: it must leave the manager's parameters as they are.
function seats.refusal(state, parsed)
	for _, section in ipairs(parsed.sections) do
		local name = section.name:lower();
		local guarded = (name == "m__" and MANAGER_MAIN) or (name:match("^p__%d+$") and SEAT_IDENTITY);
		for _, param in ipairs(guarded and section.params or {}) do
			if guarded[param.name:lower()] and comparable(param.value) ~= comparable(state:get(section.name, param.name)) then
				return "only the manager changes " .. section.name .. " " .. param.name;
			end
		end
	end
	return nil;
end

return seats;
