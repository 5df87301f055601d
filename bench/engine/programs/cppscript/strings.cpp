// Times string growth: 200,000 appends of an item name or its first three letters.
int i;
string s, t;
s = "";
for (i = 1; i <= 200000; i++) {
    t = "item" + IntToStr(i);
    if (Length(t) > 8)
        s = s + Copy(t, 1, 3);
    else
        s = s + t;
}
Print(IntToStr(Length(s)) + " " + IntToStr(Pos("item99", s)));
