' Error numbers and sources of syntax errors in text run by Execute, ExecuteGlobal and Eval.
Dim cases, i, x
cases = Array( _
    "E", "For 5 = 1 To 2 : Next", _
    "E", "x = &O9", _
    "E", "x = 1 +", _
    "E", "If True Then x = 1 Else", _
    "G", "Const k1 = 1 : Dim k1", _
    "G", "Sub", _
    "V", "1 + ", _
    "V", "(1", _
    "V", "1 2")
On Error Resume Next
For i = 0 To UBound(cases) Step 2
    Err.Clear
    Select Case cases(i)
    Case "E": Execute cases(i + 1)
    Case "G": ExecuteGlobal cases(i + 1)
    Case "V": x = Eval(cases(i + 1))
    End Select
    WScript.Echo cases(i) & " [" & cases(i + 1) & "] " & Err.Number & " " & Err.Description & " / " & Err.Source
Next
