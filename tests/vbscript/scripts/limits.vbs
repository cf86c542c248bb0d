' Limits name themselves: strings and arrays as large as memory allows (a fixed budget in this
' test), expressions as long as the stack allows; the string built-ins stay linear.
Dim x, s, i, parts
On Error Resume Next
x = String(200000000, "a") : WScript.Echo "String: " & Err.Number & " " & Err.Description : Err.Clear
x = Space(200000000) : WScript.Echo "Space: " & Err.Number & " " & Err.Description : Err.Clear
x = Len(String(20000000, "a")) : WScript.Echo "String of 20,000,000: " & x & " " & Err.Number : Err.Clear
ReDim big(100000000) : WScript.Echo "ReDim: " & Err.Number & " " & Err.Description : Err.Clear
s = "1"
For i = 1 To 3000 : s = s & " + 1" : Next
WScript.Echo "3,000 operators: " & Eval(s) & " " & Err.Number : Err.Clear
s = "1"
For i = 1 To 100000 : s = s & "+1" : Next
x = Eval(s) : WScript.Echo "100,000 operators: " & Err.Number & " names its limit: " & (InStr(Err.Description, "may chain at most") > 0) : Err.Clear
On Error GoTo 0
parts = Split(Space(1000000))
WScript.Echo "Split of 1,000,000 blanks: " & UBound(parts) & " " & Len(Join(parts, "ab"))
parts = Split(Replace(String(100000, "x"), "x", "x, "), ", ", -1, vbTextCompare)
WScript.Echo "Split text compare: " & UBound(parts) & " " & parts(0) & " [" & parts(UBound(parts)) & "]"
WScript.Echo "Split with a limit: " & Join(Split("a,b,c,d", ",", 2), "|")
