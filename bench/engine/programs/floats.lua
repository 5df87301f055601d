local s, x = 0.0, 0.0
for i = 1, 7500000 do
  x = x + 0.5
  s = s + math.sqrt(x) * 1.5 - x / 3
end
print(string.format("%.3f", s / 1e9))
