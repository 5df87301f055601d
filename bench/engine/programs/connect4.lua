-- Four in a row on a 7x6 board: drop pieces by a fixed pseudo-random
-- sequence and scan the whole board for a line of four after every drop.
local board, height = {}, {}

local function scan(who)
  local result = false
  for r = 0, 5 do
    for c = 0, 6 do
      local p = r * 7 + c
      if board[p] == who then
        if c <= 3 and board[p + 1] == who and board[p + 2] == who and board[p + 3] == who then result = true
        elseif r <= 2 and board[p + 7] == who and board[p + 14] == who and board[p + 21] == who then result = true
        elseif r <= 2 and c <= 3 and board[p + 8] == who and board[p + 16] == who and board[p + 24] == who then result = true
        elseif r <= 2 and c >= 3 and board[p + 6] == who and board[p + 12] == who and board[p + 18] == who then result = true
        end
      end
    end
  end
  return result
end

local seed, wins, draws, total = 1, 0, 0, 0
for game = 1, 12000 do
  for p = 0, 41 do board[p] = 0 end
  for c = 0, 6 do height[c] = 0 end
  local player, moves, won = 1, 0, false
  while not won and moves < 42 do
    seed = (seed * 75 + 74) % 65537
    local col = seed % 7
    while height[col] >= 6 do col = (col + 1) % 7 end
    board[height[col] * 7 + col] = player
    height[col] = height[col] + 1
    moves = moves + 1
    won = scan(player)
    if not won then player = 3 - player end
  end
  if won then wins = wins + player else draws = draws + 1 end
  total = total + moves
end
print(wins .. " " .. draws .. " " .. total)
