// A name that does not exist fails the build with its position.
begin
  Print('x');
  Undefined(3);
end.
// error: Unknown identifier 'Undefined' at 4:3
