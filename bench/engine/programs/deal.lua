-- Dealing: shuffle a 52-card deck (Fisher-Yates), deal four hands of
-- thirteen and count each hand's high-card points and longest suit.
local deck, hands, suits = {}, {}, {}
for h = 0, 3 do hands[h] = {} end
local seed, best, longest = 3, 0, 0

local function nextn(n)
  seed = (seed * 75 + 74) % 65537
  return seed % n
end

for i = 0, 51 do deck[i] = i end
for round = 1, 40000 do
  for i = 51, 1, -1 do
    local j = nextn(i + 1)
    deck[i], deck[j] = deck[j], deck[i]
  end
  for i = 0, 51 do hands[i % 4][i // 4] = deck[i] end
  for h = 0, 3 do
    local points = 0
    for i = 0, 3 do suits[i] = 0 end
    local hand = hands[h]
    for i = 0, 12 do
      local card = hand[i]
      local rank = card % 13
      if rank >= 9 then points = points + rank - 8 end
      suits[card // 13] = suits[card // 13] + 1
    end
    if points > best then best = points end
    for i = 0, 3 do
      if suits[i] > longest then longest = suits[i] end
    end
  end
end
print(best .. " " .. longest .. " " .. deck[0] .. " " .. deck[51])
