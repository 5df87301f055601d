// Array literals, variant arrays and loops whose bound moves.
var v, i, n, names;
v = [1, "two", 3.5];
Print(v[1] + " " + IntToStr(VarArrayHighBound(v, 1)));  // expect: two 2
names = new TStringList;
names.CommaText = "a,b,c";
for (i = 0; i < names.Count; i++)
  if (names[i] == "b") names.Delete(i);
Print(names.CommaText + " " + IntToStr(i));  // expect: a,c 2
n = 0;
for (i = 0; i < 10; i += 3) { if (i == 3) continue; n += i; }
Print(IntToStr(n) + " " + IntToStr(i));      // expect: 15 12
for (i = 5; i > 0; i--) if (i == 3) break;
Print(IntToStr(i));                          // expect: 3
// A variant array made with bounds counts from its low bound.
v = VarArrayCreate([1, 3], 12);
for (i = 1; i <= 3; i++) v[i] = i * 2;
n = 3;
if (v[n] == 6) Print(IntToStr(v[1]) + " " + IntToStr(VarArrayLowBound(v, 1)) + " " + IntToStr(VarArrayHighBound(v, 1)));  // expect: 2 1 3
