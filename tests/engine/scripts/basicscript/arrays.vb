' Array literals, arrays indexed with parentheses, counted loops with steps.
Dim v, i, n
Dim squares(3) As Integer
v = [1, "two", 3.5]
Print(v(1) & " " & VarArrayHighBound(v, 1))  ' expect: two 2
For i = 0 To 3
  squares(i) = i * i
Next
Print(squares(3) & " " & i)                   ' expect: 9 4
n = 0
For i = 0 To 9 Step 3
  n = n + i
Next
Print(n & " " & i)                            ' expect: 18 12
' A variant array made with bounds counts from its low bound.
v = VarArrayCreate([1, 3], 12)
For i = 1 To 3
  v(i) = i * 2
Next
Print(v(1) & " " & v(3) & " " & VarArrayLowBound(v, 1))  ' expect: 2 6 1
