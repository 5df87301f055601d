local pts = {}
for i = 0, 999 do pts[i] = {x = i, y = i * 2} end
local sum = 0
for r = 1, 6000 do
  for i = 0, 999 do
    local p = pts[i]
    p.x = p.x + 1
    sum = (sum + p.x + p.y) % 1000000
  end
end
print(sum)
