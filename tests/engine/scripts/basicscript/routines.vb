' Subs and functions: ByRef parameters, defaults, Return, recursion.
Dim total As Integer

Sub AddTo(ByRef acc As Integer, Optional amount As Integer = 10)
  acc = acc + amount
End Sub

Function Fact(n As Integer) As Integer
  If n <= 1 Then
    Return 1
  End If
  Fact = n * Fact(n - 1)
End Function

Function Classify(n As Integer) As String
  Classify = "other"
  If n = 0 Then Return "zero"
  If n < 0 Then Classify = "negative"
End Function

Sub Swap(ByRef x As String, ByRef y As String)
  Dim t As String
  t = x : x = y : y = t
End Sub

Sub Split(s As String, ByRef head As String, ByRef Out As Integer)
  head = Copy(s, 1, 1)
  Out = Length(s)
End Sub

Function NoArgs() As Integer
  NoArgs = 42
End Function

Dim p, q As String
total = 1
AddTo(total)
AddTo total, 5
Print(IntToStr(total))          ' expect: 16
Print(IntToStr(Fact(10)))       ' expect: 3628800
Print(Classify(0) & " " & Classify(-3) & " " & Classify(3))  ' expect: zero negative other
p = "left" : q = "right"
Swap(p, q)
Print(p & " " & q)              ' expect: right left
Print(IntToStr(NoArgs + NoArgs()))  ' expect: 84
Split("abc", p, total)
Print(p & total)                ' expect: a3
