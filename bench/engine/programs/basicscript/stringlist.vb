Dim sl As TStringList
Dim i, found As Integer
sl = New TStringList
For i = 1 To 100000
  sl.Add("key" + IntToStr((i * 7919) Mod 100000) + "=v" + IntToStr(i))
Next
sl.Sort
found = 0
For i = 0 To sl.Count - 1
  If Copy(sl[i], 1, 4) = "key1" Then found += 1
Next
Print(IntToStr(found) + " " + sl[0] + " " + sl.Values["key12345"])
sl.Free
