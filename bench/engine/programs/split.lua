local parts = {}
for i = 1, 200 do parts[#parts + 1] = tostring(i * 37) .. "," end
local line = table.concat(parts)
local count, total = 0, 0
for r = 1, 5000 do
  local rest = line
  local p = string.find(rest, ",", 1, true)
  while p do
    local part = string.sub(rest, 1, p - 1)
    rest = string.sub(rest, p + 1)
    total = total + #part
    count = count + 1
    p = string.find(rest, ",", 1, true)
  end
end
print(count .. " " .. total)
