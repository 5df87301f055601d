// Exception classes under Exception: ClassName, Message, Create, CreateFmt;
// "on E: Class" picks the first matching clause; "as" checks its cast.
var
  i: Integer;
  o: TObject;
  sl: TStringList;

function Classify(n: Integer): string;
var d: Integer; s: string;
begin
  try
    case n of
      0: d := 10 div n;
      1: s := IntToStr(StrToInt('1z'));
      2: raise EAbort.Create('stop');
      3: raise Exception.CreateFmt('code %d', [42]);
      4: begin s := 'ab'; s := s[5]; end;
      5: Abort;
    end;
    Result := 'none';
  except
    on E: EDivByZero do Result := E.ClassName + ' ' + E.Message;
    on E: EIntError do Result := 'int error';
    on E: EConvertError do Result := E.ClassName + ': ' + E.Message;
    on E: EAbort do Result := E.ClassName + ' ' + E.Message;
    on E: Exception do Result := E.ClassName + ' (' + E.Message + ')';
  end;
end;

begin
  for i := 0 to 5 do Print(Classify(i));
  // expect: EDivByZero Division by zero
  // expect: EConvertError: '1z' is not a valid integer value
  // expect: EAbort stop
  // expect: Exception (code 42)
  // expect: int error
  // expect: EAbort Operation aborted
  try
    try
      raise EConvertError.Create('inner');
    except
      on E: EDivByZero do Print('wrong clause');
    end;
  except
    on E: Exception do Print('passed on: ' + E.ClassName + ' ' + E.Message);  // expect: passed on: EConvertError inner
  end;
  sl := TStringList.Create;
  try
    sl.Add('x');
    try
      Print(sl[3]);
    except
      on E: EListError do Print('list: ' + E.Message);  // expect: list: List index out of bounds (3)
    end;
    o := sl;
    Print(IntToStr((o as TStringList).Count));  // expect: 1
    try
      Print((o as Exception).Message);
    except
      on E: EInvalidCast do Print('bad cast');  // expect: bad cast
    end;
  finally
    sl.Free;
  end;
end.
