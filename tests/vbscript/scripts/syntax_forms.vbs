' Statement forms that scripts written for Windows use: every line must compile and run.
Dim x, log
x =_
  3
WScript.Echo "continuation after =: " & x
x = 1 +_
  2 : WScript.Echo "continuation after +: " & x
WScript.Echo "continuation in a list: " & Array(1,_
 2)(1)
x = (4)_
 + 1 : WScript.Echo "continuation after (..): " & x
WScript.Echo "Not after <>: " & (True <> Not True) & " " & (1 <> Not 0 = 0) & " " & (3 = Not -4)
WScript.Echo ">< is <>: " & (2 >< 1) & " " & (2 >< 2) & " =< =>: " & (1 =< 2) & " " & (1 => 2)
If False Then :
WScript.Echo "If with only a colon is single-line"
If False Then : x = 99
WScript.Echo "If Then : stmt: " & x
If False Then x = 1 Else x = 2 End If
WScript.Echo "single-line If with End If: " & x
If True Then x = 5 : End If
WScript.Echo "single-line If with : End If: " & x
If False Then
  x = 2
Else x = 3 End If
WScript.Echo "Else stmt End If: " & x
If False Then
  x = 2
Else x = 4 : End If
WScript.Echo "Else stmt : End If: " & x
If False Then
  x = 2
Else:x = 5 End If
WScript.Echo "Else:stmt End If: " & x
If True Then
  x = 6 End If
WScript.Echo "stmt End If: " & x
If False Then
ElseIf True Then x = 7 End If
WScript.Echo "ElseIf c Then stmt End If: " & x
For x = 1 To 2 : log = log & x : Next
WScript.Echo "For on one line: " & log

If False Then
Sub InIf : WScript.Echo "Sub defined inside an If runs" : End Sub
End If
InIf
For x = 1 To 0
Function InFor() : InFor = "Function defined inside a For runs" : End Function
Next
WScript.Echo InFor()
Sub OneLine() WScript.Echo "whole Sub on one line runs" End Sub
OneLine
Function OneLineF(a) OneLineF = a * 3 End Function
WScript.Echo "whole Function on one line: " & OneLineF(2)
Sub HeaderStmt() WScript.Echo "statement on the header line runs"
End Sub
HeaderStmt
Sub NoParens WScript.Echo "statement after a header without () runs"
End Sub
NoParens
Sub EndAfterStmt
  WScript.Echo "End Sub after a statement runs" End Sub
EndAfterStmt
Function EndAfterStmtF
  EndAfterStmtF = "End Function after a statement" End Function
WScript.Echo EndAfterStmtF
Class K
Public v End Class
Class K2 : Public Property Get P : P = "End Property after a statement" End Property
End Class
WScript.Echo (New K2).P

Sub S(a) : WScript.Echo "argument: " & a : End Sub
S.5
S .25
Class C : Sub M : WScript.Echo "Call (New C).M() runs" : End Sub : End Class
Call (New C).M()
Call (S) (7)
Call (((S))) ((8))
Function F(a) : F = a * 2 : End Function
WScript.Echo "(F)(4): " & (F)(4)
x = ((F))(5) : WScript.Echo "x = ((F))(5): " & x

Private Const PA = 4
Public Const PB = 5, PC = 6
WScript.Echo "Private/Public Const: " & (PA + PB + PC)
Dim Property
Property = 7
WScript.Echo "a variable called Property: " & Property
Sub UsesProperty : Dim Property : Property = 8 : WScript.Echo "a local called Property: " & Property : End Sub
UsesProperty

On Error Resume Next
.prop
WScript.Echo ".member outside With: " & Err.Number & " " & Err.Description
Err.Clear
x = .prop
WScript.Echo ".member read outside With: " & Err.Number
Err.Clear
On Error GoTo 0
With New K : .v = "With member" : WScript.Echo .v : End With
