var i: Integer;
begin
  for i := 1 to 20000000 do Counter.Add(1);
  Print(IntToStr(Counter.Value));
end.
