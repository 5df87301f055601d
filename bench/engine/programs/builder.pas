// Building a spoken line piece by piece, checking its length after each
// piece and starting again once it is long (the Pascal twin of builder.vb).
var i, lines, total: Integer; s: string;
begin
  s := ''; lines := 0; total := 0;
  for i := 1 to 1000000 do
  begin
    s := s + 'card ' + IntToStr(i mod 52) + ', ';
    if Length(s) > 2000 then
    begin
      total := total + Length(s);
      lines := lines + 1;
      s := '';
    end;
  end;
  Print(IntToStr(lines) + ' ' + IntToStr(total + Length(s)));
end.
