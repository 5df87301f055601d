' Building a spoken line piece by piece with &, checking its length after
' each piece and starting again once it is long.
Dim i, lines, total As Integer, s As String
s = ""
lines = 0
total = 0
For i = 1 To 1000000
  s = s & "card " & (i Mod 52) & ", "
  If Length(s) > 2000 Then
    total = total + Length(s)
    lines = lines + 1
    s = ""
  End If
Next
Print(IntToStr(lines) + " " + IntToStr(total + Length(s)))
