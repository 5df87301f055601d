-- The one-line text in which a table's replicated settings and state travel:
--   {manager,[{section,[{param,value},...]},...]}.
-- Values are kept as the raw texts the clients wrote ("true", "12", "\"text\"");
-- the service only stores, merges and relays them. A string value is not
-- escaped, so quotes toggle an "inside a string" state while braces are
-- counted, as the clients read it.
local configtext = {};

local function trim(text)
	return (text:gsub("^%s+", ""):gsub("%s+$", ""));
end

-- "{name,rest}" → name, rest without its surrounding brackets; nil when the
-- item is not of that form.
local function split_braced(text)
	text = trim(text);
	if #text < 4 or text:sub(1, 1) ~= "{" or text:sub(-1) ~= "}" then
		return nil;
	end
	local inner = text:sub(2, -2);
	local comma = inner:find(",", 1, true);
	if not comma or comma < 2 then
		return nil;
	end
	local name, rest = trim(inner:sub(1, comma - 1)), trim(inner:sub(comma + 1));
	if rest == "[]" then
		rest = "";
	elseif #rest >= 2 and rest:sub(1, 1) == "[" and rest:sub(-1) == "]" then
		rest = rest:sub(2, -2);
	end
	return name, rest;
end

-- The braced items of a comma-separated list, or nil when the list has
-- anything else in it.
local function braced_items(list)
	local items, at = {}, 1;
	while true do
		at = list:find("%S", at);
		if not at then
			return items;
		end
		if list:sub(at, at) ~= "{" then
			return nil;
		end
		local depth, quoted, stop = 1, false, nil;
		for i = at + 1, #list do
			local c = list:sub(i, i);
			if c == '"' then
				quoted = not quoted;
			elseif not quoted and c == "{" then
				depth = depth + 1;
			elseif not quoted and c == "}" then
				depth = depth - 1;
				if depth == 0 then
					stop = i;
					break;
				end
			end
		end
		if not stop then
			return nil;
		end
		items[#items + 1] = list:sub(at, stop);
		at = list:find("%S", stop + 1);
		if not at then
			return items;
		elseif list:sub(at, at) ~= "," then
			return nil;
		end
		at = at + 1;
	end
end

-- Bounds of what one table keeps: texts come from the network.
configtext.max_sections = 128;
configtext.max_params = 256;       -- in one section
configtext.max_value = 16384;      -- characters of one value

-- A plain name: what the clients use for managers, sections and parameters.
local function plain(name)
	return name ~= nil and #name <= 64 and name:match("^[%a_][%w_]*$") ~= nil;
end

-- The parsed text: { name = manager, sections = { { name, params = { { name, value } } } } },
-- or nil and why not.
function configtext.parse(text)
	text = trim(text or "");
	if #text < 2 or text:sub(-1) ~= "." then
		return nil, "the text does not end with a full stop";
	end
	local name, body = split_braced(text:sub(1, -2));
	if not plain(name) then
		return nil, "no manager name";
	end
	local sections = braced_items(body);
	if not sections then
		return nil, "a malformed section list";
	end
	if #sections > configtext.max_sections then
		return nil, "too many sections";
	end
	local parsed = { name = name, sections = {} };
	for _, item in ipairs(sections) do
		local section_name, params_text = split_braced(item);
		local params = section_name and braced_items(params_text);
		if not plain(section_name) or not params then
			return nil, "a malformed section";
		end
		if #params > configtext.max_params then
			return nil, "too many parameters in " .. section_name;
		end
		local section = { name = section_name, params = {} };
		for _, param in ipairs(params) do
			local param_name, value = split_braced(param);
			if not plain(param_name) or value:find("[\r\n]") or #value > configtext.max_value then
				return nil, "a malformed parameter in " .. section_name;
			end
			section.params[#section.params + 1] = { name = param_name, value = value };
		end
		parsed.sections[#parsed.sections + 1] = section;
	end
	return parsed;
end

-- ---- The stored state of one table -------------------------------------------
-- Sections and parameters in the order they first arrived; names are matched
-- without regard to case, as the clients match them.

local State = {};
State.__index = State;

function configtext.new_state(manager)
	return setmetatable({ manager = manager, sections = {} }, State);
end

function State:find_section(name)
	local key = name:lower();
	for index, section in ipairs(self.sections) do
		if section.name:lower() == key then
			return section, index;
		end
	end
	return nil;
end

function State:set(section_name, param_name, value)
	local section = self:find_section(section_name);
	if not section then
		section = { name = section_name, params = {} };
		self.sections[#self.sections + 1] = section;
	end
	local key = param_name:lower();
	for _, param in ipairs(section.params) do
		if param.name:lower() == key then
			param.value = value;
			return;
		end
	end
	section.params[#section.params + 1] = { name = param_name, value = value };
end

function State:get(section_name, param_name)
	local section = self:find_section(section_name);
	local key = param_name:lower();
	for _, param in ipairs(section and section.params or {}) do
		if param.name:lower() == key then
			return param.value;
		end
	end
	return nil;
end

-- Merges a parsed text into the state; false (and nothing merged) when the
-- state would outgrow its bounds.
function State:merge(parsed)
	local sections, params = #self.sections, {};
	for _, section in ipairs(parsed.sections) do
		local held = self:find_section(section.name);
		if not held then
			sections = sections + 1;
		end
		local key = section.name:lower();
		params[key] = (params[key] or (held and #held.params or 0)) + #section.params;
		if sections > configtext.max_sections or params[key] > configtext.max_params then
			return false;
		end
	end
	for _, section in ipairs(parsed.sections) do
		for _, param in ipairs(section.params) do
			self:set(section.name, param.name, param.value);
		end
	end
	return true;
end

-- Keeps only the sections for which keep(name) is true.
function State:retain(keep)
	local kept = {};
	for _, section in ipairs(self.sections) do
		if keep(section.name) then
			kept[#kept + 1] = section;
		end
	end
	self.sections = kept;
end

-- The whole state as one text; empty when it holds no parameter.
function State:text()
	return configtext.serialize(self.manager, self.sections);
end

function configtext.serialize(manager, sections)
	local parts = {};
	for _, section in ipairs(sections) do
		local params = {};
		for _, param in ipairs(section.params) do
			params[#params + 1] = "{" .. param.name .. "," .. param.value .. "}";
		end
		if #params > 0 then
			parts[#parts + 1] = "{" .. section.name .. ",[" .. table.concat(params, ",") .. "]}";
		end
	end
	if #parts == 0 then
		return "";
	end
	return "{" .. manager .. ",[" .. table.concat(parts, ",") .. "]}.";
end

-- A text that sets a few parameters of one section.
function configtext.section_text(manager, section, params)
	return configtext.serialize(manager, { { name = section, params = params } });
end

return configtext;
