// A scoreboard kept as "name=score" lines of a TStringList, read and
// written through Values[] after every point scored.
const Names: array[0..7] of string = ('Alice', 'Bob', 'Carol', 'Dave', 'Erin', 'Frank', 'Grace', 'Heidi');
var sl: TStringList; i, seed, who, points, best: Integer; name, leader: string;
begin
  sl := TStringList.Create;
  for i := 0 to 7 do sl.Values[Names[i]] := '0';
  seed := 7;
  for i := 1 to 1000000 do
  begin
    seed := (seed * 75 + 74) mod 65537;
    who := seed mod 8;
    points := seed mod 13 + 1;
    name := Names[who];
    sl.Values[name] := IntToStr(StrToInt(sl.Values[name]) + points);
  end;
  best := -1; leader := '';
  for i := 0 to 7 do
    if StrToInt(sl.Values[Names[i]]) > best then
    begin
      best := StrToInt(sl.Values[Names[i]]);
      leader := Names[i];
    end;
  Print(leader + ' ' + IntToStr(best) + ' ' + sl.Values['carol']);
  sl.Free;
end.
