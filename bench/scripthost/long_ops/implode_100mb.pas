// implode of a hundred pieces with a 1 MB glue: 100 MB, past the string limit.
var s: string;
begin
  s := implode(StringOfChar('-', 1000000), Explode(',', StringOfChar(',', 100)));
  Print(IntToStr(Length(s)));
end.
