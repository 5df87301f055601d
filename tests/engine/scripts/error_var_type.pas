// A var argument of another type than its parameter's fails the build, with its place.
procedure Bump(var x: Integer);
begin
  x := x + 1;
end;

var small: Byte;
begin
  Print('never runs');
  Bump(small);
end.
// error: Types of actual and formal var parameters must be identical: Byte passed to Integer (argument 1 of 'Bump') at 10:8
