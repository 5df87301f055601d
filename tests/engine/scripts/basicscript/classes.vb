' TStringList and TList from the standard library; default properties; With.
Dim sl As TStringList, l As TList, o As TObject
sl = New TStringList
sl.Add("banana")
sl.Add("apple")
sl.Add("cherry")
sl.Sort
Print(sl.CommaText)               ' expect: apple,banana,cherry
Print(sl(1) & " " & sl.Strings[2]) ' expect: banana cherry
Print(IntToStr(sl.IndexOf("CHERRY"))) ' expect: 2
sl.Delete(0)
Print(IntToStr(sl.Count))          ' expect: 2
sl.Clear
sl.Values["user"] = "ann"
sl.Values["port"] = "4333"
Print(sl.Values["PORT"] & " " & sl.Names[0])  ' expect: 4333 user
sl.Text = "one" & Chr(13) & Chr(10) & "two" & Chr(10) & "three"
Print(sl.Count & sl(2))            ' expect: 3three
sl.CommaText = "a,""b c"",d"
Print(sl(1))                       ' expect: b c
With sl
  .Add("e")
End With
Print(IntToStr(sl.Count))          ' expect: 4
sl.Free
l = New TList
l.Add("x") : l.Add(2)
Print(l(0) & l.Count)              ' expect: x2
l.Free
o = New TStringList
Print(o.ClassName)                 ' expect: TStringList
o.Free
Try
  Print(o.ClassName)
Catch
  Print(ExceptionMessage)          ' expect: Object was freed: TStringList.ClassName
End Try
