' s = s & ... appends in place only when no later operand reads or changes s: a table of aliasing cases.
Dim g, log, arr(1)
Function SetG(v) : g = v : SetG = "|" : End Function
Function ReadG() : ReadG = "[" & g & "]" : End Function
Function Bump(ByRef v) : v = v & "+" : Bump = "" : End Function
Class D
    Public Default Property Get Value() : g = "byDefault" : Value = "<d>" : End Property
End Class
Class T
    Public Name
    Private Sub Class_Terminate() : g = "terminated" : End Sub
End Class

Sub Check(label, got, want)
    If got = want Then WScript.Echo label & ": ok" Else WScript.Echo label & ": got [" & got & "] want [" & want & "]"
End Sub

Dim s
s = "ab" : s = s & s & s : Check "target read twice", s, "ababab"
s = "a" : s = s & "-" & s : Check "target read after a literal", s, "a-a"
s = "x" : s = s & Len(s) & Len(s) : Check "target inside a built-in", s, "x11"
s = "q" : s = s & UCase(s & s) : Check "target inside a nested chain", s, "qQQ"
g = "old" : g = g & SetG("new") & g : Check "callee assigns the target", g, "old|new"
g = "r" : g = g & ReadG() & ReadG() : Check "callee reads the target", g, "r[r][r]"
g = "b" : g = g & Bump(g) & g : Check "target passed ByRef and changed", g, "bb+"
g = "o" : g = g & (New D) & g : Check "default member changes the target", g, "o<d>byDefault"
g = "n" : g = g & (New T).Name & "." : Check "Class_Terminate of a temporary", g, "n."
Execute "g = ""e"" : g = g & Eval(""g"") & g" : Check "Execute and Eval", g, "eee"
s = Empty : s = s & "a" & "b" : Check "Empty target", s, "ab"
s = Null : s = s & Null : Check "Null & Null", IsNull(s), True
s = Null : s = s & Null & "z" : Check "Null & Null & text", s, "z"
s = "p" : s = s & Null & 5 : Check "Null part in the middle", s, "p5"
s = "t" : s = s & True & 1.5 : Check "non-string parts", s, "tTrue1.5"
arr(0) = "y" : arr(0) = arr(0) & arr(0) : Check "array element target", arr(0), "yy"

' An error in a later operand leaves the target unchanged.
On Error Resume Next
s = "w" : s = s & "1" & (1 / 0) : Check "error in the last part", s, "w"
s = "v" : s = s & CStr(Nothing) & "2" : Check "error in the first part", s, "v"
g = "u" : g = g & SetG("z") & (1 / 0) : Check "error after a callee changed it", g, "z"
On Error GoTo 0

' Swap through two ByRef parameters on elements of one array.
Sub Swap(a, b) : Dim t : t = a : a = b : b = t : End Sub
Dim x : x = Array(1, 2) : Swap x(0), x(1) : Check "Swap dynamic array", x(0) & x(1), "21"
Dim y(1) : y(0) = "p" : y(1) = "q" : Swap y(0), y(1) : Check "Swap fixed array", y(0) & y(1), "qp"
Sub SetBoth(a) : x(1) = 9 : a = 7 : End Sub
x = Array(1, 2) : SetBoth x(0) : Check "callee writes the array too", x(0) & x(1), "79"
Sub CopyThenSet(a) : Dim c : c = x : a = 5 : c(1) = 0 : End Sub
x = Array(1, 2) : CopyThenSet x(0) : Check "copy taken while an element is passed", x(0) & x(1), "52"
