local sl = {}
for i = 1, 500000 do sl[#sl + 1] = "key" .. tostring((i * 7919) % 500000) .. "=v" .. tostring(i) end
table.sort(sl, function(a, b) return a:lower() < b:lower() end)
local found = 0
for i = 1, #sl do
  if string.sub(sl[i], 1, 4) == "key1" then found = found + 1 end
end
local value = ""
for i = 1, #sl do
  local name, v = string.match(sl[i], "^([^=]*)=(.*)$")
  if name and name:lower() == "key12345" then value = v break end
end
print(found .. " " .. sl[1] .. " " .. value)
