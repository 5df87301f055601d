// Names are case-insensitive everywhere, keywords too.
INT Counter;
VOID Bump()
{
    counter = COUNTER + 1;
}
bump();
BUMP();
Bump();
print(inttostr(counter)); // expect: 3
