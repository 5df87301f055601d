-- Announcements a card table speaks: Format with strings and numbers.
local players = {"North", "East", "South", "West"}
local suits = {"clubs", "diamonds", "hearts", "spades"}
local total, score, s = 0, 0, ""
for i = 1, 1000000 do
  score = (score + i) % 1000
  s = string.format("%s plays the %d of %s, score %d", players[i % 4 + 1], i % 13 + 1, suits[(i // 4) % 4 + 1], score)
  total = total + #s
end
print(total .. " " .. s)
