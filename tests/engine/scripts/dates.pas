// Dates as days; EncodeDate, DecodeDate, FormatDateTime, the calendar and dates read from text.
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
  Print(BoolToStr(IsLeapYear(2000), True) + BoolToStr(IsLeapYear(1900), True));  // expect: TrueFalse
  Print(IntToStr(DaysInMonth(2024, 2)) + ' ' + IntToStr(DaysInMonth(EncodeDate(2023, 2, 10))));  // expect: 29 28
  Print(DateTimeToStr(IncMonth(EncodeDate(2024, 1, 31) + EncodeTime(6, 30, 0, 0))));  // expect: 29.02.2024 06:30:00
  Print(DateToStr(IncMonth(EncodeDate(2024, 3, 15), -15)));  // expect: 15.12.2022
  Print(DateToStr(StrToDate('5.3.2024')) + ' ' + DateToStr(StrToDate(' 2024-03-05 ')));  // expect: 05.03.2024 05.03.2024
  Print(FormatDateTime('hh:nn:ss.zzz', StrToTime('7:05:09.5')));  // expect: 07:05:09.500
  Print(DateTimeToStr(StrToDateTime('2024-02-29T23:59:58')) + ' ' + DateTimeToStr(StrToDateTime('01.01.2000  8:00')));  // expect: 29.02.2024 23:59:58 01.01.2000 08:00:00
  Print(BoolToStr(ValidDate('29.02.2024'), True) + BoolToStr(ValidDate('29.02.2023'), True) + BoolToStr(ValidDate('2024/01/01'), True));  // expect: TrueFalseFalse
  try
    StrToTime('24:00');
  except
    Print(ExceptionMessage);  // expect: '24:00' is not a valid time
  end;
  try
    DaysInMonth(2024, 13);
  except
    Print(ExceptionMessage);  // expect: Invalid argument to DaysInMonth
  end;
end.
