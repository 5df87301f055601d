-- The user record that clients send with their table requests: base64 of a
-- fixed little-endian part (flags, id, role, gender, runits, ...) and eleven
-- length-prefixed texts (names, language, platform, ...). The service reads
-- the fields it needs and relays the text itself unchanged.
local base64 = require "util.encodings".base64;

local userrecord = {};

-- Records are small; anything larger is not one.
userrecord.max_text = 8192;

local fixed_format = "<BBI4BBBI2i4I8I4BBBBBBBB";
local text_count = 11;

-- The fields, or nil and why not.
function userrecord.decode(text)
	if type(text) ~= "string" or #text == 0 or #text > userrecord.max_text or text:find("[^%w%+/=]") then
		return nil, "not a user record";
	end
	local bytes = base64.decode(text);
	if not bytes or #bytes < 35 then
		return nil, "a user record too short";
	end
	local ok, invisible, viewer, id, _, role, gender, _, runits, _, _, logged_in, away, chat, _, _, _, _, _, at =
		pcall(string.unpack, fixed_format, bytes);
	if not ok then
		return nil, "a user record too short";
	end
	local texts = {};
	for i = 1, text_count do
		local read, value, next_at = pcall(string.unpack, "<s4", bytes, at);
		if not read then
			return nil, "a user record that ends early";
		end
		texts[i], at = value, next_at;
	end
	if at ~= #bytes + 1 then
		return nil, "a user record with bytes after its end";
	end
	return {
		fixed = bytes:sub(1, 35), texts = texts,
		invisible = invisible ~= 0, viewer_only = viewer ~= 0, id = id, role = role, gender = gender,
		runits = runits, logged_in = logged_in ~= 0, away = away ~= 0, chat = chat ~= 0,
		name = texts[1], nickname = texts[6], firstname = texts[7], lastname = texts[8],
		text = text,
	};
end

-- The record with the names others see replaced: nickname, first and last name.
function userrecord.with_names(record, nickname, firstname, lastname)
	local texts = {};
	for i, text in ipairs(record.texts) do
		texts[i] = text;
	end
	texts[6], texts[7], texts[8] = nickname, firstname, lastname;
	local parts = { record.fixed };
	for _, text in ipairs(texts) do
		parts[#parts + 1] = string.pack("<s4", text);
	end
	record.texts = texts;
	record.nickname, record.firstname, record.lastname = nickname, firstname, lastname;
	record.text = base64.encode(table.concat(parts));
	return record;
end

return userrecord;
