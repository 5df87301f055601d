// The dialect twins' size of loops.pas (the larger one is Lua's twin).
var i, j, s: Integer;
begin
  s := 0;
  for i := 1 to 3000 do
    for j := 1 to 1000 do
      s := s + (i * j) mod 7;
  Print(IntToStr(s));
end.
