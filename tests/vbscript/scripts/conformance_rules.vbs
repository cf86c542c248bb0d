' Behaviour families where engines usually differ from Windows: each row prints its result.
Class E : End Class
Class WithArray : Public Default Function F : F = Array(1, 2, 3) : End Function : End Class
Class HasField : Public p : End Class
Class LetTaker : Public Property Let Q(a) : WScript.Echo "Property Let receives: " & TypeName(a) : End Property : End Class
Class RegExp : Public Property Get Global() : Global = "user" : End Property : End Class
Function Twice(a) : Twice = a * 2 : End Function

Sub Row(label, value)
    WScript.Echo label & ": " & value
End Sub

Dim o, x, n, r, i
Set o = New E
' Booleans written as text, unary plus, logical operators with Empty and Null.
If "#TRUE#" Then Row "If ""#TRUE#""", "taken"
Row "CBool(""#FALSE#"") Not ""#FALSE#"" Not ""True""", CBool("#FALSE#") & " " & (Not "#FALSE#") & " " & (Not "True")
Row "+o Is o", (+o Is o)
Row "VarType(Empty And Empty) Not Empty Empty Or 1", VarType(Empty And Empty) & " " & VarType(Not Empty) & " " & VarType(Empty Or 1)
Row "Empty Imp Null, False Imp Null, Null Imp True, Null Imp 5", (Empty Imp Null) & " " & (False Imp Null) & " " & (Null Imp True) & " " & IsNull(Null Imp 5)
Row "TypeName(CByte(0) Imp Null) (CByte(255) Or Null)", TypeName(CByte(0) Imp Null) & " " & TypeName(CByte(255) Or Null)
Row "Null And 0, Null Or -1", TypeName(Null And 0) & " " & (Null Or -1)
' Comparisons: where each operand comes from decides.
n = 10
Row """010"" = n, n = ""010"", ""10"" = 10, 10 = ""10""", ("010" = n) & " " & (n = "010") & " " & ("10" = 10) & " " & (10 = "10")
x = "010" : Row "x = n (both variables), x > n", (x = n) & " " & (x > n)
Row """-1"" = True, ""True"" = True", ("-1" = True) & " " & ("True" = True)
Row "CSng(0.1) = 0.1, CSng(0.1) = CDbl(CSng(0.1))", (CSng(0.1) = 0.1) & " " & (CSng(0.1) = CDbl(CSng(0.1)))
Row "-3^2, 2^-1, -2^-2", (-3^2) & " " & (2^-1) & " " & (-2^-2)
Row "VarType(&h10&) VarType(&H7FFF) VarType(&H8000) &H8000 &HFFFFFFFF", VarType(&h10&) & " " & VarType(&H7FFF) & " " & VarType(&H8000) & " " & &H8000 & " " & &HFFFFFFFF
' Conversions and built-ins.
Row "CByte(True) CByte(False)", CByte(True) & " " & CByte(False)
Row "TypeName(Round(True)) Round(True)", TypeName(Round(True)) & " " & Round(True)
Row "TypeName(AscB(""A""))", TypeName(AscB("A"))
Row "UBound(New WithArray) LBound(New WithArray)", UBound(New WithArray) & " " & LBound(New WithArray)
Row "vbDatabaseCompare vbUseDefault VarType(vbMsgBoxHelpButton)", vbDatabaseCompare & " " & vbUseDefault & " " & VarType(vbMsgBoxHelpButton)
Set r = New RegExp
Row "New RegExp is the built-in", r.Global
r.Pattern = "x"
Row "RegExp.Replace with True", r.Replace("axb", True)
Row "(Twice)(4)", (Twice)(4)
Row "VarType of a fixed array before its Dim, in a procedure", VarType(laterArray) & " " & LaterDim()
Dim laterArray(3)
Row "VarType of a fixed array after its Dim, in a procedure", VarType(laterArray) & " " & LaterDim()
Function LaterDim() : LaterDim = VarType(laterArray) : End Function
Set x = New LetTaker
x.Q = New E

' Errors each family raises (under On Error Resume Next).
Dim cases
cases = Array("Err.Raise &h8007000E&", "Err.Raise &h800A0035", "Err.Raise &h80070057", "Err.Raise &h80020005", _
    "Err.Raise vbObjectError + 1", "Err.Raise &h10000", "Err.Raise 0", _
    "x = (""abc"" = 5)", "x = (5 < ""abc"")", "x = (Array(1) = Null)", "x = (Null = Array(1))", _
    "Call CInt(1)", "CStr 5", "x = Randomize(0)", "x = Randomize", _
    "Execute 123", "ExecuteGlobal Empty", "Set x = GetRef(123)", "x = Eval(Null)", "x = Eval(Empty)", _
    "x = InStrRev(""abcd"", Null)", "x = Escape(Null)", "x = Unescape(Null)", "x = DateValue(Null)", "x = TimeValue(Null)", _
    "x = MonthName(Null)", "x = FormatDateTime(Null)", "x = Join(Array(1, Null))", _
    "Call UBound(Nothing)", "Call UBound(Null)", "Call LBound(New E)", "Call UBound(5)", _
    "Set x = New HasField : x = x.p(0)", "Set x = New HasField : x = x.p()", "x = Array(42) : x(0)(0) = 5", "x = Array(Array(1)) : x(0)(0) = 5", _
    "Set x = Nothing : x.Prop = 1", "Set x = Nothing : Call x.M()", "x = 42 : n = x()", "x = Empty : n = x(1)", _
    "Set x = New E : x = New E", "Err.Raise", "x = Mid(""abcd"", Null)", "x = Left(""abcd"", Null)")
On Error Resume Next
For i = 0 To UBound(cases)
    Err.Clear
    Execute cases(i)
    Row cases(i), Err.Number & " " & Err.Description
Next
Err.Clear
Execute "Dim arrX(3) : ReDim arrX(""abc"")"
Row "ReDim of a fixed array with a text bound", Err.Number
Err.Clear
' Statement headers that fail under Resume Next still run their bodies.
n = 6
For n = 1 / 0 To 3 : Row "For with a failed start", "body" : Next
Row "For counter and error after it", n & " " & Err.Number
Err.Clear
For Each x In 5 : Row "For Each over a non-collection", "body" : Next
Err.Clear
With Empty : Row "With Empty", "body" : End With
Err.Clear
n = 0
Do While 1 / 0 : n = n + 1 : If n = 2 Then Exit Do
Loop
Row "Do While with a failed condition runs", n & " times"
Err.Clear
Select Case 1 / 0
Case 1 : Row "Select Case with a failed subject", "first case"
Case Else : Row "Select Case with a failed subject", "else"
End Select
Err.Clear
If 1 / 0 Then Row "If with a failed condition", "taken"
On Error GoTo 0
' Err.Raise keeps every property a call leaves out, unless Err was cleared.
On Error Resume Next
Dim raises
raises = Array("Err.Raise 5", "Err.Raise 1000, ""src"", ""desc"", ""hf"", 7", "Err.Raise 6", _
    "Err.Description = ""set by hand"" : Err.Raise 9", "Err.Clear : Err.Raise 9", "Err.Raise 11, , , ""other""")
For i = 0 To UBound(raises)
    Execute raises(i)
    Row raises(i), Err.Number & " | " & Err.Source & " | " & Err.Description & " | " & Err.HelpFile & " | " & Err.HelpContext
Next
' Declaring a fixed array again in a later compile unit is a redeclaration; running its Dim again is not.
Err.Clear
Dim fixedOnce(3)
fixedOnce(1) = "kept"
ExecuteGlobal "Dim fixedOnce(4)"
Row "ExecuteGlobal ""Dim a(4)"" over a fixed array", Err.Number & " " & Err.Description & " " & UBound(fixedOnce) & " " & fixedOnce(1)
Err.Clear
ExecuteGlobal "Dim twice(2) : twice(0) = 1" : ExecuteGlobal "Dim twice(5)"
Row "a second ExecuteGlobal Dim of an array", Err.Number & " " & UBound(twice) & " " & twice(0)
Err.Clear
For i = 1 To 2 : Dim inLoop(2) : inLoop(i) = i : Next
Row "Dim of a fixed array in a loop", Err.Number & " " & inLoop(1) & inLoop(2)
Err.Clear
ExecuteGlobal "Dim wasPlain" : ExecuteGlobal "Dim wasPlain(3)"
Row "Dim of an array over a plain variable", Err.Number & " " & UBound(wasPlain)
On Error GoTo 0
' A later text's Dim over a constant makes a new, empty variable.
Const earlierConst = 26
ExecuteGlobal "Dim earlierConst"
ExecuteGlobal "Row ""Dim over an earlier text's Const"", TypeName(earlierConst)"
' Option Explicit holds in the text that states it: for Erase and New of an undeclared name, and
' not for a variable that Execute declares in the running procedure.
ExecuteGlobal "Option Explicit" & vbCrLf & _
    "Sub StrictRows" & vbCrLf & _
    "    On Error Resume Next" & vbCrLf & _
    "    Erase undeclaredName : Row ""Option Explicit: Erase undeclaredName"", Err.Number : Err.Clear" & vbCrLf & _
    "    Set undeclaredName = New E : Row ""Option Explicit: Set undeclaredName = New E"", Err.Number : Err.Clear" & vbCrLf & _
    "    Execute ""Dim v : v = 20"" : Row ""Option Explicit: Execute Dim in a procedure"", v & "" "" & Err.Number" & vbCrLf & _
    "End Sub"
StrictRows
