// Variables, constants, arithmetic and both comment forms.
const string Greeting = "Hi";
int Big = -2147483648;
int a, b;
double r;
string s;
bool flag;
/* a block comment */
a = 7;
b = 2;
Print(IntToStr(a + b * 3));                            // expect: 13
Print(IntToStr(Trunc(a / b)) + " " + IntToStr(a % b)); // expect: 3 1
r = a / b;
Print(FloatToStr(r));                                       // expect: 3.5
Print(IntToStr(1 << 4) + " " + IntToStr(256 >> 2));         // expect: 16 64
Print(IntToStr(6 & 3) + IntToStr(6 | 1) + IntToStr(6 ^ 2)); // expect: 274
Print(IntToStr(Big));                                       // expect: -2147483648
flag = (a > b) && !(a == b);
if (flag)
    Print("yes");
else
    Print("no"); // expect: yes
s = Greeting + ", " + "it's me" + '\x21';
Print(s);                                                                     // expect: Hi, it's me!
Print(IntToStr(-a));                                                          // expect: -7
Print(IntToStr(0xFF));                                                        // expect: 255
Print(FloatToStr(1.5e2));                                                     // expect: 150
Print(IntToStr(Ord('A')) + Chr(66));                                          // expect: 65B
Print(IntToStr(Integer("41") + 1) + String(5) + BoolToStr(Boolean(1), true)); // expect: 425True
