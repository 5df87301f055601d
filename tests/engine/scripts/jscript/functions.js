// Functions: defaults, return, recursion, routine values as results.
var total;

function AddTo(acc, amount = 10) {
  return acc + amount;
}

function Fact(n) {
  if (n <= 1) return 1;
  return n * Fact(n - 1);
}

function Classify(n) {
  var result = "other";
  if (n == 0) return "zero";
  if (n < 0) result = "negative";
  return result;
}

function NoArgs() {
  return 42;
}

total = 1;
total = AddTo(total);
total = AddTo(total, 5);
Print(IntToStr(total));          // expect: 16
Print(IntToStr(Fact(10)));       // expect: 3628800
Print(Classify(0) + " " + Classify(-3) + " " + Classify(3));  // expect: zero negative other
