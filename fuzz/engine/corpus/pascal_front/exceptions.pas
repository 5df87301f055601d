// try/except/finally, raise, run-time errors caught by scripts.
var s: string;
procedure Fail(const msg: string);
begin
  raise Exception.Create(msg);
end;
function Safe(n: Integer): string;
begin
  try
    Result := IntToStr(10 div n);
  except
    Result := 'error: ' + ExceptionMessage;
  end;
end;
begin
  Print(Safe(2));                  // expect: 5
  Print(Safe(0));                  // expect: error: Division by zero
  try
    try
      Fail('boom');
    finally
      Print('finally runs');       // expect: finally runs
    end;
  except
    Print('caught ' + ExceptionMessage);  // expect: caught boom
  end;
  try
    RaiseException('plain');
  except
    Print(ExceptionMessage);       // expect: plain
  end;
  try
    s := 'abc';
    Print(s[10]);
  except
    Print(ExceptionMessage);       // expect: String index out of range: 10
  end;
  try
    StrToInt('12x');
  except
    Print(ExceptionMessage);       // expect: '12x' is not a valid integer value
  end;
  try
    try
      raise 'inner';
    except
      raise;
    end;
  except
    Print('re-raised ' + ExceptionMessage);  // expect: re-raised inner
  end;
  try
    Fail('typed');
  except
    on E: Exception do Print('on ' + E.Message);  // expect: on typed
    on Exception do Print('second clause');
  end;
end.
