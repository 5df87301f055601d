begin
  if then
end.
// error: Expected an expression but found 'then' at 2:6
