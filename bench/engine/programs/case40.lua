-- A 40-way case on an integer, as a game's move or message dispatcher writes it;
-- Lua has no case statement, so an if-elseif chain.
local sum = 0
for i = 1, 3000000 do
  local k = (i * 7) % 40
  if k == 0 then sum = sum + 11
  elseif k == 1 then sum = sum + 48
  elseif k == 2 then sum = sum + 85
  elseif k == 3 then sum = sum + 25
  elseif k == 4 then sum = sum + 62
  elseif k == 5 then sum = sum + 2
  elseif k == 6 then sum = sum + 39
  elseif k == 7 then sum = sum + 76
  elseif k == 8 then sum = sum + 16
  elseif k == 9 then sum = sum + 53
  elseif k == 10 then sum = sum + 90
  elseif k == 11 then sum = sum + 30
  elseif k == 12 then sum = sum + 67
  elseif k == 13 then sum = sum + 7
  elseif k == 14 then sum = sum + 44
  elseif k == 15 then sum = sum + 81
  elseif k == 16 then sum = sum + 21
  elseif k == 17 then sum = sum + 58
  elseif k == 18 then sum = sum + 95
  elseif k == 19 then sum = sum + 35
  elseif k == 20 then sum = sum + 72
  elseif k == 21 then sum = sum + 12
  elseif k == 22 then sum = sum + 49
  elseif k == 23 then sum = sum + 86
  elseif k == 24 then sum = sum + 26
  elseif k == 25 then sum = sum + 63
  elseif k == 26 then sum = sum + 3
  elseif k == 27 then sum = sum + 40
  elseif k == 28 then sum = sum + 77
  elseif k == 29 then sum = sum + 17
  elseif k == 30 then sum = sum + 54
  elseif k == 31 then sum = sum + 91
  elseif k == 32 then sum = sum + 31
  elseif k == 33 then sum = sum + 68
  elseif k == 34 then sum = sum + 8
  elseif k == 35 then sum = sum + 45
  elseif k == 36 then sum = sum + 82
  elseif k == 37 then sum = sum + 22
  elseif k == 38 then sum = sum + 59
  elseif k == 39 then sum = sum + 96
  end
  sum = sum % 1000000007
end
print(sum)
