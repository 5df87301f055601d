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

function packing.pack(text)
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
