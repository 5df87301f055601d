// A routine that ends on the line where the next one starts: the compiled form
// keeps its line bookkeeping across the body it stores apart.
var x: Integer;
procedure A;
begin
  x := 1 end; procedure B(y: Integer);
var z: Integer;
begin
  z := y; x := x + z;
end;
begin
  A; B(2);
  Print(IntToStr(x));  // expect: 3
end.
