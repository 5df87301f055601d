// try/catch/finally, throw, run-time errors caught by scripts.
var s;
function Fail(msg) {
  throw Exception.Create(msg);
}
function Safe(n) {
  try {
    return IntToStr(Trunc(10 / n));
  } catch {
    return "error: " + ExceptionMessage;
  }
}
Print(Safe(2));                  // expect: 5
Print(Safe(0));                  // expect: error: Division by zero
try {
  try {
    Fail("boom");
  } finally {
    Print("finally runs");       // expect: finally runs
  }
} catch (e) {
  Print("caught " + e.Message);  // expect: caught boom
}
try {
  RaiseException("plain");
} catch {
  Print(ExceptionMessage);       // expect: plain
}
try {
  s = "abc";
  Print(s[10]);
} catch (e) {
  Print(ExceptionMessage);       // expect: String index out of range: 10
}
try {
  StrToInt("12x");
} catch (e) {
  Print(e.Message);              // expect: '12x' is not a valid integer value
}
try {
  try {
    throw "inner";
  } catch (e) {
    throw;
  }
} catch (e) {
  Print("re-raised " + ExceptionMessage);  // expect: re-raised inner
}
try {
  Fail("typed");
} catch (E) {
  Print("on " + E.Message);      // expect: on typed
}
