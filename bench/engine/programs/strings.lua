local s = ""
local parts = {}
for i = 1, 2000000 do
  local t = "item" .. tostring(i)
  if #t > 8 then parts[#parts + 1] = string.sub(t, 1, 3) else parts[#parts + 1] = t end
end
s = table.concat(parts)
print(#s .. " " .. (string.find(s, "item99", 1, true) or 0))
