// Var and out arguments that Pascal takes: a variable of the parameter's own
// type or of an alias of it, any array of the element type for an open array,
// any variable for an untyped parameter, and each variable the standard
// routines take (Inc, DecodeDate, Delete, Find, FreeAndNil).
type
  TCount = Integer;
  TColour = (cRed, cGreen, cBlue);
  TPoint = record
    X, Y: Integer;
  end;
  TPlace = TPoint;
  TInts = array of Integer;
var
  n: Integer;
  l: LongInt;
  c: TCount;
  b: Byte;
  w, y, m, d: Word;
  s: string;
  v: Variant;
  e: TColour;
  p: TPlace;
  a: TInts;
  fixed: array[1..3] of Integer;
  list: TStringList;
  found: Integer;

procedure Bump(var x: Integer);
begin
  x := x + 1;
end;

procedure NextColour(var x: TColour);
begin
  x := Succ(x);
end;

procedure Shift(var pt: TPoint; dx: Integer);
begin
  pt.X := pt.X + dx;
end;

procedure Fill(var items: array of Integer);
var i: Integer;
begin
  for i := 0 to High(items) do items[i] := i * 10;
end;

procedure Resize(var items: TInts);
begin
  SetLength(items, 2);
  items[1] := 7;
end;

procedure Replace(var x: Variant);
begin
  x := 'replaced';
end;

procedure Take(out t: string);
begin
  t := 'taken';
end;

procedure Ignore(var anything);
begin
end;

begin
  n := 1; l := 2; c := 3;
  Bump(n); Bump(l); Bump(c);
  Print(IntToStr(n) + ' ' + IntToStr(l) + ' ' + IntToStr(c));  // expect: 2 3 4
  e := cRed;
  NextColour(e);
  Print(IntToStr(Ord(e)));                                      // expect: 1
  p.X := 1;
  Shift(p, 4);
  Print(IntToStr(p.X));                                         // expect: 5
  SetLength(a, 3);
  Fill(fixed); Fill(a);
  Print(IntToStr(fixed[3]) + ' ' + IntToStr(a[2]));             // expect: 20 20
  Resize(a);
  Print(IntToStr(Length(a)) + ' ' + IntToStr(a[1]));            // expect: 2 7
  v := 1;
  Replace(v);
  Print(v);                                                     // expect: replaced
  Take(s);
  Print(s);                                                     // expect: taken
  Ignore(n); Ignore(s); Ignore(p);
  b := 255; Inc(b); w := 0; Dec(w);
  Print(IntToStr(b) + ' ' + IntToStr(w));                       // expect: 0 65535
  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);
  Print(IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(d));   // expect: 2024-2-29
  s := 'abcdef';
  Delete(s, 2, 3);
  Print(s);                                                     // expect: aef
  list := TStringList.Create;
  list.Sorted := True;
  list.Add('b'); list.Add('a');
  if list.Find('b', found) then Print(IntToStr(found));         // expect: 1
  FreeAndNil(list);
  if list = nil then Print('freed');                            // expect: freed
end.
