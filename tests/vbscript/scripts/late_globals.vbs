' Procedures compiled before a global exists use it once ExecuteGlobal or Execute declares it.
Sub ReadLater : WScript.Echo "Sub reads:", laterVar : End Sub
Sub AppendLater : laterVar = laterVar & "+sub" : End Sub
Function ReadImplicit : ReadImplicit = laterImplicit : End Function
Function ReadCount : ReadCount = laterCount * 2 : End Function
Sub OwnLocal : ownVar = "local" : End Sub
Class Reader
    Function Value : Value = laterVar & "/method" : End Function
    Sub Assign : laterVar = "set by a method" : End Sub
End Class

Dim rd
ReadLater
ExecuteGlobal "Dim laterVar : laterVar = ""made"""
ReadLater
AppendLater
ReadLater
Set rd = New Reader
WScript.Echo "method reads:", rd.Value()
rd.Assign
ReadLater
Execute "laterImplicit = ""implicit global"""
WScript.Echo "Function reads:", ReadImplicit()
ExecuteGlobal "Const laterCount = 21"
WScript.Echo "constant:", ReadCount()
OwnLocal
ExecuteGlobal "Dim ownVar"
OwnLocal
ExecuteGlobal "WScript.Echo ""assigned through the procedure:"", ownVar"
' Option Explicit in the text that declares the procedure.
ExecuteGlobal "Option Explicit" & vbCrLf & "Sub StrictRead : WScript.Echo ""strict reads:"", laterStrict : End Sub"
On Error Resume Next
StrictRead
WScript.Echo "before the Dim:", Err.Number, Err.Description
Err.Clear
On Error GoTo 0
ExecuteGlobal "Dim laterStrict : laterStrict = ""strict"""
StrictRead
