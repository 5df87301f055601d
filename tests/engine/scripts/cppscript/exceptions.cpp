// try/catch/finally, throw, run-time errors caught by scripts.
string s;
void Fail(const string msg)
{
    throw Exception.Create(msg);
}
string Safe(int n)
{
    try {
        return IntToStr(Trunc(10 / n));
    } catch (...) {
        return "error: " + ExceptionMessage;
    }
}
Print(Safe(2)); // expect: 5
Print(Safe(0)); // expect: error: Division by zero
try {
    try {
        Fail("boom");
    } finally {
        Print("finally runs"); // expect: finally runs
    }
} catch (Exception& e) {
    Print("caught " + e.Message); // expect: caught boom
}
try {
    RaiseException("plain");
} catch (...) {
    Print(ExceptionMessage); // expect: plain
}
try {
    s = "abc";
    Print(s[10]);
} catch (...) {
    Print(ExceptionMessage); // expect: String index out of range: 10
}
try {
    StrToInt("12x");
} catch (...) {
    Print(ExceptionMessage); // expect: '12x' is not a valid integer value
}
try {
    try {
        throw "inner";
    } catch (...) {
        throw;
    }
} catch (...) {
    Print("re-raised " + ExceptionMessage); // expect: re-raised inner
}
try {
    Fail("typed");
} catch (Exception E) {
    Print("on " + E.Message); // expect: on typed
}
