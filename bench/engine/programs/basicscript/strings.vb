Dim i As Integer, s, t As String
s = ""
For i = 1 To 200000
  t = "item" + IntToStr(i)
  If Length(t) > 8 Then s = s + Copy(t, 1, 3) Else s = s + t
Next
Print(IntToStr(Length(s)) + " " + IntToStr(Pos("item99", s)))
