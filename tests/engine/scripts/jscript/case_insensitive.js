// Names are case-insensitive everywhere, keywords too.
VAR Counter = 0;
FUNCTION Bump() { counter = COUNTER + 1; }
bump(); BUMP(); Bump();
print(inttostr(counter));  // expect: 3
