// TStringList and TList from the standard library; default properties.
TStringList sl;
TList l;
TObject o;
sl = new TStringList();
sl.Add("banana");
sl.Add("apple");
sl.Add("cherry");
sl.Sort();
Print(sl.CommaText);                   // expect: apple,banana,cherry
Print(sl[1] + " " + sl.Strings[2]);    // expect: banana cherry
Print(IntToStr(sl.IndexOf("CHERRY"))); // expect: 2
sl.Delete(0);
Print(IntToStr(sl.Count)); // expect: 2
sl.Clear();
sl.Values["user"] = "ann";
sl.Values["port"] = "4333";
Print(sl.Values["PORT"] + " " + sl.Names[0]); // expect: 4333 user
sl.Text = "one\r\ntwo\nthree";
Print(IntToStr(sl.Count) + sl[2]); // expect: 3three
sl.CommaText = "a,\"b c\",d";
Print(sl[1]); // expect: b c
sl.Add("e");
Print(IntToStr(sl.Count)); // expect: 4
delete sl;
l = new TList;
l.Add("x");
l.Add(2);
Print(l[0] + IntToStr(l.Count)); // expect: x2
l.Free();
o = new TStringList;
Print(o.ClassName); // expect: TStringList
o.Free();
try {
    Print(o.ClassName);
} catch (...) {
    Print(ExceptionMessage); // expect: Object was freed: TStringList.ClassName
}
