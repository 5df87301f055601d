-- Voice messages at the tables of the local service. A client sends a message
-- in chunks while it records ("msgvc": voice id, chunk number, "1" on the last
-- chunk, the recipient's "id#name" or "*", the start time, the chunk packed or
-- "*"). The chunks are kept per sender and voice id; when the last one has
-- come and every earlier one is there, the message is stored in memory, served
-- over HTTP on loopback, and its address pushed to the users at the table
-- ("msgvc=<table>/<sender>/<recipient or empty>", the address on the next
-- line): to everybody at the table, or to the sender and the recipient of a
-- private message. Everything a client sends is checked and bounded.
local packing = module:require("qvpacking");
local random_id = require "util.id".medium;

local voice = {};
voice.__index = voice;

-- Bounds: one chunk inflated, one message, chunks of a message, messages being
-- recorded at once (by everybody, by one user), messages kept for download,
-- and how long an unfinished message waits for its next chunk.
local MAX_CHUNK_BYTES = 256 * 1024;
local MAX_MESSAGE_BYTES = 8 * 1024 * 1024;
local MAX_CHUNKS = 512;
local MAX_OPEN = 64;
local MAX_OPEN_PER_USER = 4;
local MAX_STORED = 256;
local OPEN_SECONDS = 120;

local function whole(text)
	local value = tonumber(text);
	if value and value == math.floor(value) and value >= 0 and value < 2 ^ 32 then
		return math.tointeger(value);
	end
	return nil;
end

-- options: tables (the service's game tables), push(username, lines), log(level, format, ...),
-- url_base (the address the stored messages are served under).
function voice.new(options)
	return setmetatable({ options = options, open = {}, open_count = 0, stored = {}, stored_order = {} }, voice);
end

function voice:log(level, format, ...)
	if self.options.log then
		self.options.log(level, format, ...);
	end
end

-- Messages whose sender stopped sending are dropped.
function voice:expire(now)
	for key, message in pairs(self.open) do
		if now - message.touched > OPEN_SECONDS then
			self.open[key] = nil;
			self.open_count = self.open_count - 1;
		end
	end
end

function voice:open_of(username)
	local count = 0;
	for _, message in pairs(self.open) do
		if message.owner == username then
			count = count + 1;
		end
	end
	return count;
end

function voice:store(bytes)
	local token = random_id():gsub("[^%w]", "x");
	self.stored[token] = bytes;
	self.stored_order[#self.stored_order + 1] = token;
	if #self.stored_order > MAX_STORED then
		self.stored[table.remove(self.stored_order, 1)] = nil;
	end
	return self.options.url_base .. "/" .. token .. ".wav";
end

-- The bytes of a stored message, by the last part of its address.
function voice:served(file)
	local token = file and file:match("^(%w+)%.wav$");
	return token and self.stored[token];
end

-- The users who hear a message: all at the table, or sender and recipient.
local function listeners(tab, sender, recipient)
	if recipient == "*" then
		return tab.order, "";
	end
	local name = recipient:match("^%d+#(.+)$");
	name = name and name:lower();
	if not name or not tab.records[name] or name == sender then
		return nil;
	end
	return { sender, name }, name;
end

function voice:finish(tab, sender, message)
	self.open[message.key] = nil;
	self.open_count = self.open_count - 1;
	local parts = {};
	for number = 0, message.last do
		if not message.chunks[number] then
			self:log("info", "Voice message of %s dropped: chunk %d is missing", sender, number);
			return;
		end
		parts[#parts + 1] = message.chunks[number];
	end
	local names, recipient_name = listeners(tab, sender, message.recipient);
	if not names then
		self:log("info", "Voice message of %s dropped: the recipient is not at the table", sender);
		return;
	end
	local url = self:store(table.concat(parts));
	for _, name in ipairs(names) do
		self.options.push(name, { ("msgvc=%d/%s/%s"):format(tab.id, sender, recipient_name), url });
	end
end

-- One chunk, checked; nil and why when it is refused.
local function read_chunk(params)
	local id, number, last = whole(params[1]), whole(params[2]), params[3];
	local recipient, packed = params[4] or "", params[6] or "";
	if not id or not number or number >= MAX_CHUNKS or (last ~= "0" and last ~= "1") then
		return nil, "bad numbers";
	end
	if recipient ~= "*" and not recipient:match("^%d+#[^|/\r\n]+$") then
		return nil, "bad recipient";
	end
	local bytes = "";
	if packed ~= "*" then
		local why;
		bytes, why = packing.unpack(packed);
		if not bytes or #bytes > MAX_CHUNK_BYTES then
			return nil, why or "chunk too large";
		end
	end
	return { id = id, number = number, last = last == "1", recipient = recipient, bytes = bytes };
end

-- "msgvc" of a user at a table: the table's number first, then the chunk.
function voice:command(user, game, params)
	local tab = self.options.tables.tables[whole(params[1])];
	if not tab or tab.game ~= game or not tab.records[user.name] then
		return { "err" };
	end
	local chunk, why = read_chunk({ table.unpack(params, 2) });
	if not chunk then
		self:log("info", "Voice chunk of %s refused: %s", user.name, why);
		return { "ok=" .. tab.id };
	end
	local now = os.time();
	self:expire(now);
	local key = user.name .. "/" .. tab.id .. "/" .. chunk.id;
	local message = self.open[key];
	if not message then
		if self.open_count >= MAX_OPEN or self:open_of(user.name) >= MAX_OPEN_PER_USER then
			return { "ok=" .. tab.id };
		end
		-- A new message takes one of the sender's voice tokens at this table.
		local passes, first_refusal = self.options.tables.limits:take("voice", user.name, tab.id);
		if not passes then
			if first_refusal then
				self:log("info", "Voice messages of %s at table %d held back: too many", user.name, tab.id);
			end
			return { "ok=" .. tab.id };
		end
		message = { key = key, owner = user.name, chunks = {}, size = 0, recipient = chunk.recipient };
		self.open[key] = message;
		self.open_count = self.open_count + 1;
	end
	message.touched = now;
	if message.chunks[chunk.number] or message.size + #chunk.bytes > MAX_MESSAGE_BYTES then
		self.open[key] = nil;
		self.open_count = self.open_count - 1;
		self:log("info", "Voice message of %s dropped: repeated chunk or too large", user.name);
		return { "ok=" .. tab.id };
	end
	message.chunks[chunk.number] = chunk.bytes;
	message.size = message.size + #chunk.bytes;
	if chunk.last then
		message.last = chunk.number;
		self:finish(tab, user.name, message);
	end
	return { "ok=" .. tab.id };
end

-- Serves the stored messages under the module's own HTTP path.
function voice:serve()
	module:provides("http", {
		name = "qvvoice";
		route = {
			["GET /*"] = function(event, path)
				local bytes = self:served(path);
				if not bytes then
					return 404;
				end
				event.response.headers.content_type = "audio/wav";
				return bytes;
			end;
		};
	});
end

return voice;
