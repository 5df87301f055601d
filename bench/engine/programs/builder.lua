-- Building a spoken line piece by piece, checking its length after each
-- piece and starting again once it is long (# as a Lua script would: the text is ASCII).
local s, lines, total = "", 0, 0
for i = 1, 1000000 do
  s = s .. "card " .. tostring(i % 52) .. ", "
  if #s > 2000 then
    total = total + #s
    lines = lines + 1
    s = ""
  end
end
print(lines .. " " .. (total + #s))
