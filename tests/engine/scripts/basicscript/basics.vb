' Variables, constants, arithmetic and both comment forms.
Const Greeting = "Hi"
Const Big = -2147483648
Dim a, b As Integer
Dim r As Double, s As String
Dim flag As Boolean
REM a remark
a = 7 : b = 2
Print(IntToStr(a + b * 3))         ' expect: 13
Print(IntToStr(a \ b) & " " & IntToStr(a Mod b))  ' expect: 3 1
r = a / b
Print(FloatToStr(r))               ' expect: 3.5
Print(IntToStr(1 << 4) & " " & IntToStr(256 >> 2))  ' expect: 16 64
Print(IntToStr(6 And 3) & IntToStr(6 Or 1) & IntToStr(6 Xor 2))  ' expect: 274
Print(IntToStr(Big))               ' expect: -2147483648
flag = a > b And Not a = b
If flag Then Print("yes") Else Print("no")  ' expect: yes
s = Greeting & ", " & "it's me" & Chr(33)
Print(s)                           ' expect: Hi, it's me!
Print(IntToStr(-a))                ' expect: -7
Print(IntToStr(&HFF))              ' expect: 255
Print(FloatToStr(1.5e2))           ' expect: 150
Print(IntToStr(Ord("A")) & Chr(66))  ' expect: 65B
Print(IntToStr(Integer("41") + 1) & String(5) & BoolToStr(Boolean(1), True))  ' expect: 425True
