// Times a 100,000-entry string list: adding, sorting, prefix scan and Values lookup.
TStringList sl;
int i, found, last;
sl = new TStringList;
// 7919 is coprime to 100000, so each key number appears once.
for (i = 1; i <= 100000; i++)
    sl.Add("key" + IntToStr((i * 7919) % 100000) + "=v" + IntToStr(i));
sl.Sort();
found = 0;
last = sl.Count - 1;
for (i = 0; i <= last; i++)
    if (Copy(sl[i], 1, 4) == "key1")
        found++;
Print(IntToStr(found) + " " + sl[0] + " " + sl.Values["key12345"]);
delete sl;
