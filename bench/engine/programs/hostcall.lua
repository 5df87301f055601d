-- The nearest thing in plain Lua: a method of an object, called through its metatable.
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({value = 0}, Counter) end
function Counter:add(n) self.value = self.value + n end
local c = Counter.new()
for i = 1, 20000000 do c:add(1) end
print(c.value)
