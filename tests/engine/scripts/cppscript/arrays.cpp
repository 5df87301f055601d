// Array literals, static arrays and loops whose bound moves.
variant v;
int i, n;
int squares[4];
v = [ 1, "two", 3.5 ];
Print(v[1] + " " + IntToStr(VarArrayHighBound(v, 1))); // expect: two 2
for (i = 0; i < 4; i++)
    squares[i] = i * i;
Print(IntToStr(squares[3]) + " " + IntToStr(i)); // expect: 9 4
n = 0;
for (i = 0; i < 10; i += 3) {
    if (i == 3)
        continue;
    n += i;
}
Print(IntToStr(n) + " " + IntToStr(i)); // expect: 15 12
