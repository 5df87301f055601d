-- Interface packages read from the folder of package sources: one sub-folder
-- per interface ("mwnd_qv", "dlgs_demo", ...) whose files travel in the file
-- bundle, and whose optional "content" archive was built by the start script.
local lfs = require "lfs";
local hashes = require "util.hashes";

local packages = {};

-- Interface names become folder names: plain lower-case words only.
function packages.valid_name(name)
	return type(name) == "string" and #name <= 64 and name:match("^[a-z][a-z0-9_]*$") ~= nil;
end

local function read_lines(path)
	local file = io.open(path, "rb");
	if not file then
		return nil;
	end
	local text = file:read("a");
	file:close();
	local lines = {};
	for line in (text:gsub("\r", "") .. "\n"):gmatch("([^\n]*)\n") do
		lines[#lines + 1] = line;
	end
	if lines[#lines] == "" then
		lines[#lines] = nil;
	end
	return lines;
end

local function sorted_files(folder)
	local names = {};
	for name in lfs.dir(folder) do
		if name:sub(1, 1) ~= "." and lfs.attributes(folder .. "/" .. name, "mode") == "file" then
			names[#names + 1] = name;
		end
	end
	table.sort(names);
	return names;
end

-- The file bundle of one package: the header line of each file, then its lines.
-- With it the hash a client sends for its cached copy of the same bundle.
function packages.bundle(root, name)
	local folder = root .. "/" .. name;
	if not packages.valid_name(name) or lfs.attributes(folder, "mode") ~= "directory" then
		return nil;
	end
	local lines = {};
	for _, file in ipairs(sorted_files(folder)) do
		local content = read_lines(folder .. "/" .. file) or {};
		lines[#lines + 1] = file .. "=" .. #content;
		for _, line in ipairs(content) do
			lines[#lines + 1] = line;
		end
	end
	return { lines = lines, hash = hashes.sha1(table.concat(lines), true) };
end

local function count_files(folder)
	local count = 0;
	for name in lfs.dir(folder) do
		if name ~= "." and name ~= ".." then
			local mode = lfs.attributes(folder .. "/" .. name, "mode");
			if mode == "file" then
				count = count + 1;
			elseif mode == "directory" then
				count = count + count_files(folder .. "/" .. name);
			end
		end
	end
	return count;
end

-- The content descriptor of a package's archive ("<name>.zip" beside the
-- folder "<name>" it was made from), or nil when it has none.
function packages.content(content_root, base_url, name)
	local archive = content_root .. "/" .. name .. ".zip";
	local size = lfs.attributes(archive, "size");
	if not packages.valid_name(name) or not size or size == 0 then
		return nil;
	end
	local file = io.open(archive, "rb");
	local stamp = hashes.md5(file:read("a"), true);
	file:close();
	local count = count_files(content_root .. "/" .. name);
	local descriptor = {
		u = base_url .. "/" .. name .. ".zip";
		s = size;
		c = count;
		m = stamp;
	};
	-- What a client that holds this content sends back with its requests.
	descriptor.h = hashes.md5(size .. "/" .. count .. "/" .. stamp, true);
	return descriptor;
end

return packages;
