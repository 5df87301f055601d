-- The packed form of the request channel: the text's bytes as one zlib stream,
-- then base64. Requests come from the network, so unpacking is capped: a small
-- packet must not inflate into a large allocation.
local zlib = require "zlib";
local base64 = require "util.encodings".base64;

local packing = {};

-- Inflated requests larger than this are refused.
packing.max_text = 1024 * 1024;

-- Compressed input is fed in pieces so the inflated size is checked as it grows.
local feed_size = 1024;

-- Texts up to this size travel in stored blocks: a zlib stream any reader
-- takes, made without the compressor, whose fresh state for each message
-- (some hundred kilobytes) costs more than the whole relay of a move.
packing.max_stored = 4096;

local STORED_BLOCK = 65535;

-- The text as a zlib stream of uncompressed blocks.
local function stored_stream(text)
	local parts = { "\120\1" };
	local at = 1;
	repeat
		local piece = text:sub(at, at + STORED_BLOCK - 1);
		at = at + #piece;
		local final = at > #text and 1 or 0;
		parts[#parts + 1] = string.pack("<I1I2I2", final, #piece, ~#piece & 0xFFFF) .. piece;
	until final == 1;
	parts[#parts + 1] = string.pack(">I4", math.tointeger(zlib.adler32()(text)));
	return table.concat(parts);
end

function packing.pack(text)
	if #text <= packing.max_stored then
		return base64.encode(stored_stream(text));
	end
	return base64.encode(zlib.deflate(6)(text, "finish"));
end

-- The text, or nil and why not.
function packing.unpack(packed)
	local bytes = base64.decode((packed:gsub("[^%w%+/=]", "")));
	if not bytes or bytes == "" then
		return nil, "not base64";
	end
	local inflate = zlib.inflate();
	local parts, size = {}, 0;
	for at = 1, #bytes, feed_size do
		local ok, piece, eof = pcall(inflate, bytes:sub(at, at + feed_size - 1));
		if not ok then
			return nil, "not a zlib stream";
		end
		size = size + #piece;
		if size > packing.max_text then
			return nil, "too large";
		end
		parts[#parts + 1] = piece;
		if eof then
			break;
		end
	end
	return table.concat(parts);
end

return packing;
