Function Fib(n As Integer) As Integer
  If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)
End Function
Print(IntToStr(Fib(27)))
