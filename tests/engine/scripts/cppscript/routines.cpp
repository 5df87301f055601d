// Functions and procedures: reference and const parameters, defaults, return, recursion.
int total;

void AddTo(int& acc, const int amount = 10)
{
    acc = acc + amount;
}

int Fact(int n)
{
    if (n <= 1) {
        return 1;
    }
    return n * Fact(n - 1);
}

string Classify(int n)
{
    string result = "other";
    if (n == 0)
        return "zero";
    if (n < 0)
        result = "negative";
    return result;
}

void Swap(string& x, string& y)
{
    string t;
    t = x;
    x = y;
    y = t;
}

void Split(const string s, string& head, int& Out)
{
    head = Copy(s, 1, 1);
    Out = Length(s);
}

int NoArgs()
{
    return 42;
}

string p, q;
total = 1;
AddTo(total);
AddTo(total, 5);
Print(IntToStr(total));                                      // expect: 16
Print(IntToStr(Fact(10)));                                   // expect: 3628800
Print(Classify(0) + " " + Classify(-3) + " " + Classify(3)); // expect: zero negative other
p = "left";
q = "right";
Swap(p, q);
Print(p + " " + q);                   // expect: right left
Print(IntToStr(NoArgs() + NoArgs())); // expect: 84
Split("abc", p, total);
Print(p + IntToStr(total)); // expect: a3
