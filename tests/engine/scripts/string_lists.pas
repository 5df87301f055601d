// TStringList: Sorted with Duplicates, Find, Assign, AddStrings, Move,
// NameValueSeparator, CommaText of empty lines; default properties inside with;
// a sorted list refuses Insert, Move, Strings[i] := and a value put by
// Values[name] :=, which would break its order, and changes nothing then.
var
  sl, other: TStringList;
  i: Integer;
begin
  sl := TStringList.Create;
  other := TStringList.Create;
  try
    sl.CommaText := 'a,,b';
    Print(IntToStr(sl.Count) + ' ' + sl.CommaText);  // expect: 3 a,,b
    sl.Clear;
    sl.Add(''); sl.Add('x y'); sl.Add('');
    Print(sl.CommaText);  // expect: ,"x y",
    sl.Sorted := True;
    sl.Clear;
    sl.Add('b'); sl.Add('a'); sl.Add('b');
    Print(IntToStr(sl.Count) + sl.CommaText);  // expect: 2a,b
    sl.Duplicates := dupAccept;
    sl.Add('a');
    Print(sl.CommaText);  // expect: a,a,b
    sl.Duplicates := dupError;
    try
      sl.Add('b');
    except
      on E: Exception do Print(E.Message);  // expect: String list does not allow duplicates
    end;
    if sl.Find('b', i) then Print('found at ' + IntToStr(i));  // expect: found at 2
    if not sl.Find('ab', i) then Print('would go at ' + IntToStr(i));  // expect: would go at 2
    try
      sl.Insert(0, 'z');
    except
      on E: EStringListError do Print(E.ClassName + ': ' + E.Message);  // expect: EStringListError: Operation not allowed on sorted list
    end;
    try
      sl.Move(0, 2);
    except
      on E: EStringListError do Print(E.Message);  // expect: Operation not allowed on sorted list
    end;
    try
      sl[0] := 'z';
    except
      on E: EStringListError do Print(E.Message);  // expect: Operation not allowed on sorted list
    end;
    try
      sl[9] := 'z';
    except
      on E: EStringListError do Print(E.Message);  // expect: Operation not allowed on sorted list
    end;
    sl.Add('k=1');
    try
      sl.Values['k'] := '2';
    except
      on E: EStringListError do Print(E.Message);  // expect: Operation not allowed on sorted list
    end;
    try
      sl.Values['new'] := '3';
    except
      on E: EStringListError do Print(E.Message);  // expect: Operation not allowed on sorted list
    end;
    Print(sl.CommaText);  // expect: a,a,b,k=1
    sl.Values['k'] := '';
    sl.Values['gone'] := '';
    Print(sl.CommaText + ' ' + IntToStr(sl.IndexOf('b')));  // expect: a,a,b 2
    other.Add('z'); other.Add('y');
    other.AddStrings(sl);
    Print(other.CommaText);  // expect: z,y,a,a,b
    other.Move(0, 4);
    Print(other.CommaText);  // expect: y,a,a,b,z
    sl.Sorted := False;
    sl.Assign(other);
    Print(IntToStr(sl.Count) + ' ' + sl[4]);  // expect: 5 z
    sl.Clear;
    sl.NameValueSeparator := ':';
    sl.Add('host:example');
    sl.Values['port'] := '80';
    Print(sl.Values['host'] + ' ' + sl.Names[1] + ' ' + sl[1]);  // expect: example port port:80
    with sl do
    begin
      Strings[0] := 'first';
      Print(Strings[0] + ' ' + IntToStr(Count));  // expect: first 2
    end;
  finally
    other.Free;
    sl.Free;
  end;
end.
