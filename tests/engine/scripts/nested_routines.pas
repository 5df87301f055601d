// Nested routines read and write the locals and parameters of the routines around them.
var log: string;

function SumTo(n: Integer): Integer;
var total: Integer;

  procedure AddUpTo(k: Integer);   // recursion of the inner routine, each call in SumTo's frame
  begin
    if k = 0 then Exit;
    total := total + k;
    AddUpTo(k - 1);
  end;

begin
  total := 0;
  AddUpTo(n);
  Result := total;
end;

procedure Outer(prefix: string; var count: Integer);
var depth: Integer;

  procedure Middle;
  var mid: string;

    procedure Inner(x: Integer);
    begin
      mid := mid + IntToStr(x);     // one level up
      depth := depth + 1;           // two levels up
      count := count + x;           // a var parameter two levels up
      prefix := prefix + '.';
    end;

    procedure Sibling;              // calls a sibling that needs the same frames
    begin
      Inner(100);
    end;

  begin
    mid := '';
    Inner(1);
    Inner(2);
    Sibling;
    log := log + mid + ' ';
  end;

begin
  depth := 0;
  Middle;
  Middle;
  log := log + prefix + IntToStr(depth);
end;

function Counter: Integer;
var i, n: Integer;
  procedure Bump; begin Inc(n); end;
  procedure Loop; begin for i := 1 to 3 do Bump; end;  // a for loop over an enclosing local
begin
  n := 10;
  Loop;
  Result := n * 100 + i;
end;

function Shadow: string;
var x: string;
  function Get: string;
  var x: string;                    // hides the enclosing x
  begin
    x := 'inner';
    Result := x;
  end;
begin
  x := 'outer';
  Result := Get + ' ' + x;
end;

var c: Integer;
begin
  Print(IntToStr(SumTo(10)));     // expect: 55
  c := 5;
  Outer('p', c);
  Print(log);                     // expect: 12100 12100 p......6
  Print(IntToStr(c));             // expect: 211
  Print(IntToStr(Counter));       // expect: 1303
  Print(Shadow);                  // expect: inner outer
end.
