// C++Script's own forms beside the standard routines' names: Delete(s, i, n)
// is the string routine, "delete obj" (or "delete(obj)") frees an object; a
// step (i++) is a statement of its own.
string s = "abcdef";
TStringList l = new TStringList;
Delete(s, 2, 3);
Print(s); // expect: aef
delete l;
l = new TStringList;
delete (l);
int i = 0;
i++;
++i;
Print(IntToStr(i)); // expect: 2
