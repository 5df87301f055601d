// Times nested integer loops: three million modulo additions, printed as one sum.
int i, j, s;
s = 0;
for (i = 1; i <= 3000; i++)
    for (j = 1; j <= 1000; j++)
        s = s + (i * j) % 7;
Print(IntToStr(s));
