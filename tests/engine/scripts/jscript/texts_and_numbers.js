// JScript's + joins when either side is text (Pascal's and Basic's add,
// converting the text); two numbers add.
var t = "12";
t = t + 3;
Print(t + "|" + ("5" + 1) + "|" + (1 + 2 + "x") + "|" + (2 + 3));  // expect: 123|51|3x|5
