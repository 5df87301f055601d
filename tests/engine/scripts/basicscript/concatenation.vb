' & joins the texts of both sides, whatever they hold; a text built with &
' is appended in place.
Dim a, b, v, s As String, n As Integer
a = 1
b = 2
Print(a & b)                         ' expect: 12
Print(1 & 2.5 & True)                ' expect: 12.5True
v = v & "x" & 3
Print(v)                             ' expect: x3
n = n & 5
Print(n + 1)                         ' expect: 6
s = "ab"
s = s & Length(s) & UpperCase(s)
Print(s)                             ' expect: ab2AB
s = ""
For n = 1 To 4
  s = s & n & ","
Next
Print(s & " " & Length(s))              ' expect: 1,2,3,4, 8
s &= "é" & 9
Print(Length(s))                        ' expect: 10
