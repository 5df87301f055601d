Dim i, j, s As Integer
s = 0
For i = 1 To 3000
  For j = 1 To 1000
    s = s + (i * j) Mod 7
  Next
Next
Print(IntToStr(s))
