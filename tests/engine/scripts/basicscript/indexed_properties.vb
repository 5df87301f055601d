' Basic writes an indexed property with parentheses, read and written, on a
' typed object and on an untyped one.
Dim typed As TStringList
Dim loose
typed = TStringList.Create
typed.Add("a")
typed.Strings(0) = "b"
Print(typed.Strings(0) & typed.Count)   ' expect: b1
loose = TStringList.Create
loose.Add("x")
loose.Strings(0) = loose.Strings(0) & "y"
Print(loose.Strings(0))                 ' expect: xy
