-- Whole numbers read from the texts clients send: a plain decimal that fits a
-- non-negative 32-bit signed integer, or nil.
local numbers = {};

function numbers.whole(text)
	local value = tonumber(text);
	if value and value == math.floor(value) and value >= 0 and value < 2 ^ 31 then
		return math.tointeger(value);
	end
	return nil;
end

return numbers;
