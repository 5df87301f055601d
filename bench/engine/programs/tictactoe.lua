-- Tic-tac-toe: full minimax from the empty board, counting the positions.
local cells = {}
for i = 0, 8 do cells[i] = 0 end
local nodes = 0

local function wins(who)
  return (cells[0] == who and cells[1] == who and cells[2] == who)
    or (cells[3] == who and cells[4] == who and cells[5] == who)
    or (cells[6] == who and cells[7] == who and cells[8] == who)
    or (cells[0] == who and cells[3] == who and cells[6] == who)
    or (cells[1] == who and cells[4] == who and cells[7] == who)
    or (cells[2] == who and cells[5] == who and cells[8] == who)
    or (cells[0] == who and cells[4] == who and cells[8] == who)
    or (cells[2] == who and cells[4] == who and cells[6] == who)
end

local function minimax(who, depth)
  nodes = nodes + 1
  if wins(3 - who) then return -1 end
  if depth == 9 then return 0 end
  local best = -2
  for i = 0, 8 do
    if cells[i] == 0 then
      cells[i] = who
      local score = -minimax(3 - who, depth + 1)
      cells[i] = 0
      if score > best then best = score end
    end
  end
  return best
end

local total = 0
for i = 1, 2 do
  nodes = 0
  total = total + minimax(1, 0)
end
print(total .. " " .. nodes)
