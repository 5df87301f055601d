-- A scoreboard kept as "name=score" lines of a TStringList, read and
-- written through Values[] after every point scored. Lua keeps it in a
-- table keyed by the lowered name, scores as text as in the Pascal twin.
local names = {"Alice", "Bob", "Carol", "Dave", "Erin", "Frank", "Grace", "Heidi"}
local values = {}
local function get(name) return values[string.lower(name)] or "" end
local function set(name, v) values[string.lower(name)] = v end
for i = 1, 8 do set(names[i], "0") end
local seed = 7
for i = 1, 1000000 do
  seed = (seed * 75 + 74) % 65537
  local who = seed % 8
  local points = seed % 13 + 1
  local name = names[who + 1]
  set(name, tostring(math.tointeger(tonumber(get(name))) + points))
end
local best, leader = -1, ""
for i = 1, 8 do
  if tonumber(get(names[i])) > best then
    best = math.tointeger(tonumber(get(names[i])))
    leader = names[i]
  end
end
print(leader .. " " .. best .. " " .. get("carol"))
