// Times a million host calls to Counter.Add, then prints Counter.Value.
int i;
for (i = 1; i <= 1000000; i++)
    Counter.Add(1);
Print(IntToStr(Counter.Value));
