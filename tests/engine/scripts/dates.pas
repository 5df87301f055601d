// Dates as days; EncodeDate, DecodeDate, FormatDateTime.
var d: TDateTime; y, m, dd: Word;
begin
  d := EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
  Print(FormatDateTime('yyyy-mm-dd hh:nn:ss', d));  // expect: 2024-02-29 13:05:09
  DecodeDate(d, y, m, dd);
  Print(IntToStr(y) + '/' + IntToStr(m) + '/' + IntToStr(dd));  // expect: 2024/2/29
  Print(IntToStr(Trunc(EncodeDate(1899, 12, 31))));  // expect: 1
  Print(IntToStr(DayOfWeek(EncodeDate(2024, 1, 1))));  // expect: 2
  Print(FormatDateTime('dddd d mmmm yy', EncodeDate(2023, 7, 4)));  // expect: Tuesday 4 July 23
  if Now > EncodeDate(2020, 1, 1) then Print('now ok');  // expect: now ok
end.
