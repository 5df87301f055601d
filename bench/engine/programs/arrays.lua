local a = {}
local s = 0
for r = 1, 1000 do
  for i = 0, 9999 do a[i + 1] = i + r end
  for i = 0, 9999 do s = (s + a[i + 1]) % 1000003 end
end
print(s)
