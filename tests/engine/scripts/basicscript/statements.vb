' Every statement kind.
Dim i, j, n As Integer, s As String
n = 0
For i = 1 To 10
  If i = 3 Then Continue For
  If i = 8 Then Exit For
  n += i
Next
Print(IntToStr(n))              ' expect: 25
s = ""
For i = 3 To 1 Step -1
  s = s & i
Next i
Print(s)                        ' expect: 321
i = 0
While i < 5
  Inc(i, 2)
Wend
Print(IntToStr(i))              ' expect: 6
Do
  Dec(i)
Loop Until i <= 2
Print(IntToStr(i))              ' expect: 2
For i = 1 To 5
  Select Case i
    Case 1
      Print("one")              ' expect: one
    Case 2, 3
      Print("two or three")     ' expect: two or three
                                ' expect: two or three
    Case 4 To 9
      Print("many")             ' expect: many
                                ' expect: many
  End Select
Next
s = "beta"
Select Case s
  Case "alpha" : Print("A")
  Case "beta" : Print("B")      ' expect: B
  Case Else : Print("?")
End Select
Select Case 42
  Case 1
    Print("no")
  Case Else
    Print("else") : Print("branch")  ' expect: else
                                     ' expect: branch
End Select
j = 0
For i = 1 To 3
  For n = 1 To 3
    If n = 2 Then
      Exit For
    Else
      j = j + 1
    End If
  Next
Next
Print(IntToStr(j))              ' expect: 3
