// The dialect twins' size of hostcall.pas (the larger one is Lua's twin).
var i: Integer;
begin
  for i := 1 to 1000000 do Counter.Add(1);
  Print(IntToStr(Counter.Value));
end.
