' Basic's + adds a text and a number as Delphi's Variants do (the text
' converted); & joins.
Dim w
w = "12"
Print(w + 3)                       ' expect: 15
Print(w & 3)                       ' expect: 123
w = w + "3"
Print(w)                           ' expect: 123
