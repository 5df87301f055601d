// Every statement kind.
int i, j, n;
string s;
n = 0;
for (i = 1; i <= 10; i++) {
    if (i == 3)
        continue;
    if (i == 8)
        break;
    n += i;
}
Print(IntToStr(n)); // expect: 25
s = "";
for (i = 3; i >= 1; --i)
    s += IntToStr(i);
Print(s); // expect: 321
i = 0;
while (i < 5)
    Inc(i, 2);
Print(IntToStr(i)); // expect: 6
do
    Dec(i);
while (i > 2);
Print(IntToStr(i)); // expect: 2
for (i = 1; i <= 5; i++)
    switch (i) {
    case 1:
        Print("one");
        break; // expect: one
    case 2:
    case 3:
        Print("two or three");
        break; // expect: two or three
               // expect: two or three
    default:
        Print("many"); // expect: many
                       // expect: many
    }
s = "beta";
switch (s) {
case "alpha":
    Print("A");
    break;
case "beta":
    Print("B");
    break; // expect: B
default:
    Print("?");
}
switch (42) {
case 1:
    Print("no");
    break;
default:
    Print("else");
    Print("branch"); // expect: else
                     // expect: branch
}
j = 0;
for (i = 1; i <= 3; i++)
    for (n = 1; n <= 3; n++)
        if (n == 2)
            break;
        else
            j++;
Print(IntToStr(j)); // expect: 3
