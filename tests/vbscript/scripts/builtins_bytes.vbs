' The byte functions: strings counted in UTF-16 bytes (low byte first), odd lengths included, and
' concatenation of byte strings byte by byte.
Function Codes(s)
    Dim i
    Codes = LenB(s) & ":"
    For i = 1 To LenB(s)
        Codes = Codes & " " & AscB(MidB(s, i, 1))
    Next
End Function
Function Passed(s) : Passed = s : End Function

Dim rows, i, s, t, held(1)
rows = Array( _
    "ChrB(65)", "ChrB(65) & ChrB(66)", "ChrB(104) & ChrB(105) & ChrB(33)", """x"" & ChrB(65)", "ChrB(65) & ""x""", _
    "ChrB(1) & 5 & ChrB(2)", "LeftB(""abc"", 3)", "LeftB(""abc"", 0)", "LeftB(""ab"", 9)", "RightB(""abc"", 3)", _
    "MidB(""abc"", 2, 3)", "MidB(""abc"", 4)", "MidB(""abc"", 7)", "MidB(ChrB(7) & ""ab"", 2)", "Passed(ChrB(9))")
For i = 0 To UBound(rows)
    WScript.Echo rows(i) & " -> " & Codes(Eval(rows(i)))
Next

rows = Array("LenB(""abc"")", "LenB(ChrB(65))", "Len(ChrB(65))", "Len(ChrB(65) & ChrB(66) & ChrB(67))", "LenB(12)", _
    "TypeName(AscB(""A""))", "AscB(ChrW(&H1234))", "TypeName(ChrB(65))", "AscW(ChrB(65) & ChrB(66))", _
    "InStrB(""abc"", ""b"")", "InStrB(""abc"", ChrB(98))", "InStrB(2, ""abc"", ChrB(0))", "InStrB(4, ""abc"", ChrB(0))", _
    "InStrB(1, ""aBc"", ""b"", 1)", "InStrB(1, ""aBc"", ""b"", 0)", "InStrB(""abc"", """")", "InStrB(9, ""abc"", ""b"")", _
    "IsNull(LenB(Null))", "IsNull(LeftB(Null, 1))", "IsNull(MidB(Null, 1))", "IsNull(InStrB(Null, ""a""))")
For i = 0 To UBound(rows)
    WScript.Echo rows(i) & " -> " & Eval(rows(i))
Next

' A byte string keeps its bytes through variables, array elements and appending in place.
s = ChrB(104)
s = s & ChrB(105)
t = ChrB(1)
t = t & "A" & ChrB(2)
held(0) = ChrB(3)
held(1) = held(0)
held(1) = held(1) & held(0)
WScript.Echo "s = s & ChrB(105) -> " & Codes(s)
WScript.Echo "t = t & ""A"" & ChrB(2) -> " & Codes(t)
WScript.Echo "array elements -> " & Codes(held(0)) & " /" & Codes(held(1))
s = ""
For i = 65 To 69 : s = s & ChrB(i) : Next
WScript.Echo "built in a loop -> " & Codes(s)

On Error Resume Next
rows = Array("MidB(""abc"", 0)", "LeftB(""abc"", -1)", "RightB(""abc"", -1)", "AscB("""")", "ChrB(256)", "ChrB(-1)", _
    "AscB(Null)", "InStrB(0, ""abc"", ""a"")")
For i = 0 To UBound(rows)
    Err.Clear
    s = Eval(rows(i))
    WScript.Echo rows(i) & " raises " & Err.Number
Next
