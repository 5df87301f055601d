' Try/Catch/Finally, Throw, run-time errors caught by scripts.
Dim s As String
Sub Fail(msg As String)
  Throw Exception.Create(msg)
End Sub
Function Safe(n As Integer) As String
  Try
    Safe = IntToStr(10 \ n)
  Catch
    Safe = "error: " & ExceptionMessage
  End Try
End Function
Print(Safe(2))                  ' expect: 5
Print(Safe(0))                  ' expect: error: Division by zero
Try
  Try
    Fail("boom")
  Finally
    Print("finally runs")       ' expect: finally runs
  End Try
Catch e As Exception
  Print("caught " & e.Message)  ' expect: caught boom
End Try
Try
  RaiseException("plain")
Catch
  Print(ExceptionMessage)       ' expect: plain
End Try
Try
  s = "abc"
  Print(s[10])
Catch
  Print(ExceptionMessage)       ' expect: String index out of range: 10
End Try
Try
  StrToInt("12x")
Catch
  Print(ExceptionMessage)       ' expect: '12x' is not a valid integer value
End Try
Try
  Try
    Throw "inner"
  Catch
    Throw
  End Try
Catch
  Print("re-raised " & ExceptionMessage)  ' expect: re-raised inner
End Try
Try
  Fail("typed")
Catch E
  Print("on " & E.Message)      ' expect: on typed
End Try
