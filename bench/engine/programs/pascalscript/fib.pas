// The dialect twins' size of fib.pas (the larger one is Lua's twin).
function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;
begin
  Print(IntToStr(Fib(27)));
end.
