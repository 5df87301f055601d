// Runaway recursion is a script error, catchable like any other.
function Down(n: Integer): Integer;
begin
  Result := Down(n + 1);
end;
begin
  try
    Down(0);
  except
    Print(ExceptionMessage);  // expect: Stack overflow: calls nested too deep
  end;
end.
