// Times plain recursive calls: Fib(27) by double recursion prints 196418.
int Fib(int n)
{
    if (n < 2)
        return n;
    return Fib(n - 1) + Fib(n - 2);
}
Print(IntToStr(Fib(27)));
