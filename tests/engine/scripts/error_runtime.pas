// An uncaught run-time error stops the program with its position.
var a: Integer;
begin
  Print('before');  // expect: before
  a := 0;
  a := 5 div a;
  Print('after');
end.
// error: Division by zero at 6:3
