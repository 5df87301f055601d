Dim i As Integer
For i = 1 To 1000000
  Counter.Add(1)
Next
Print(IntToStr(Counter.Value))
