-- Flood bounds of the tables' chat and voice messages: a bucket of tokens per
-- user, table and kind of message. A message takes a token; tokens come back
-- at a steady pace up to the bucket's size, so a burst passes and a flood
-- does not.
local ratelimit = {};
ratelimit.__index = ratelimit;

-- kinds: name → { burst = tokens, every = seconds per token }; now(): seconds.
function ratelimit.new(kinds, now)
	return setmetatable({ kinds = kinds, now = now or os.time, buckets = {} }, ratelimit);
end

-- Whether one more message of the kind may pass now; the second value is
-- true on the first refusal of a flood (one log line for it).
function ratelimit:take(kind, username, table_id)
	local limit = self.kinds[kind];
	local key = kind .. "/" .. username .. "/" .. table_id;
	local now = self.now();
	local bucket = self.buckets[key];
	if not bucket then
		bucket = { tokens = limit.burst, at = now };
		self.buckets[key] = bucket;
	end
	bucket.tokens = math.min(limit.burst, bucket.tokens + (now - bucket.at) / limit.every);
	bucket.at = now;
	if bucket.tokens >= 1 then
		bucket.tokens = bucket.tokens - 1;
		bucket.refused = false;
		return true;
	end
	local first = not bucket.refused;
	bucket.refused = true;
	return false, first;
end

-- The buckets of a table that is gone.
function ratelimit:forget(table_id)
	local suffix = "/" .. table_id;
	for key in pairs(self.buckets) do
		if key:sub(-#suffix) == suffix then
			self.buckets[key] = nil;
		end
	end
end

return ratelimit;
