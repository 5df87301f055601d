// Out parameters as Delphi passes them: a string, a dynamic array or a Variant
// starts empty whatever the caller held; an ordinal, a Char and an open array
// (its length) keep the caller's value. Also through a var parameter passed
// on, an array item and a record field.
type
  TInts = array of Integer;
  TPair = record
    Name: string;
    Count: Integer;
  end;
var
  s: string;
  v: Variant;
  n: Integer;
  c: Char;
  a: TInts;
  names: array[1..2] of string;
  pair: TPair;

procedure Append(out t: string);
begin
  t := t + 'new';
end;

procedure Probe(out x: Variant);
begin
  if VarIsEmpty(x) then Print('empty') else Print('kept');
  x := 1;
end;

procedure Count(out k: Integer);
begin
  k := k + 1;
end;

procedure NextChar(out ch: Char);
begin
  ch := Chr(Ord(ch) + 1);
end;

procedure Grow(out items: TInts);
begin
  Print(IntToStr(Length(items)));
  SetLength(items, 1);
  items[0] := 9;
end;

procedure Fill(out items: array of Integer);
var i: Integer;
begin
  for i := 0 to High(items) do items[i] := i + 1;
end;

procedure PassOn(var t: string);
begin
  Append(t);
end;

procedure Fails(out t: string);
begin
  raise Exception.Create('stop');
end;

begin
  s := 'old';
  Append(s);
  Print(s);                                     // expect: new
  v := 'held';
  Probe(v);                                     // expect: empty
  n := 5;
  Count(n);
  Print(IntToStr(n));                           // expect: 6
  c := 'a';
  NextChar(c);
  Print(c);                                     // expect: b
  SetLength(a, 3);
  Grow(a);                                      // expect: 0
  Print(IntToStr(Length(a)) + ' ' + IntToStr(a[0]));  // expect: 1 9
  SetLength(a, 2);
  Fill(a);
  Print(IntToStr(Length(a)) + ' ' + IntToStr(a[1]));  // expect: 2 2
  s := 'old';
  PassOn(s);
  Print(s);                                     // expect: new
  names[2] := 'old';
  Append(names[2]);
  Print(names[2]);                              // expect: new
  pair.Name := 'old';
  Append(pair.Name);
  Print(pair.Name);                             // expect: new
  s := 'old';
  try
    Fails(s);
  except
    Print('[' + s + ']');                       // expect: []
  end;
end.
