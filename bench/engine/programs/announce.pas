// Announcements a card table speaks: Format with strings and numbers.
const
  Players: array[0..3] of string = ('North', 'East', 'South', 'West');
  Suits: array[0..3] of string = ('clubs', 'diamonds', 'hearts', 'spades');
var i, total, score: Integer; s: string;
begin
  total := 0; score := 0;
  for i := 1 to 1000000 do
  begin
    score := (score + i) mod 1000;
    s := Format('%s plays the %d of %s, score %d', [Players[i mod 4], i mod 13 + 1, Suits[(i div 4) mod 4], score]);
    total := total + Length(s);
  end;
  Print(IntToStr(total) + ' ' + s);
end.
