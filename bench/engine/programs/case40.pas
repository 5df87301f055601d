// A 40-way case on an integer, as a game's move or message dispatcher writes it.
var i, k, sum: Integer;
begin
  sum := 0;
  for i := 1 to 3000000 do
  begin
    k := (i * 7) mod 40;
    case k of
      0: sum := sum + 11;
      1: sum := sum + 48;
      2: sum := sum + 85;
      3: sum := sum + 25;
      4: sum := sum + 62;
      5: sum := sum + 2;
      6: sum := sum + 39;
      7: sum := sum + 76;
      8: sum := sum + 16;
      9: sum := sum + 53;
      10: sum := sum + 90;
      11: sum := sum + 30;
      12: sum := sum + 67;
      13: sum := sum + 7;
      14: sum := sum + 44;
      15: sum := sum + 81;
      16: sum := sum + 21;
      17: sum := sum + 58;
      18: sum := sum + 95;
      19: sum := sum + 35;
      20: sum := sum + 72;
      21: sum := sum + 12;
      22: sum := sum + 49;
      23: sum := sum + 86;
      24: sum := sum + 26;
      25: sum := sum + 63;
      26: sum := sum + 3;
      27: sum := sum + 40;
      28: sum := sum + 77;
      29: sum := sum + 17;
      30: sum := sum + 54;
      31: sum := sum + 91;
      32: sum := sum + 31;
      33: sum := sum + 68;
      34: sum := sum + 8;
      35: sum := sum + 45;
      36: sum := sum + 82;
      37: sum := sum + 22;
      38: sum := sum + 59;
      39: sum := sum + 96;
    end;
    sum := sum mod 1000000007;
  end;
  Print(IntToStr(sum));
end.
