' RegExp through the language: New and CreateObject, collections, For Each, Replace, errors.
Dim re, m, s, n
Set re = New RegExp
WScript.Echo TypeName(re), re.Pattern = "", re.Global, re.IgnoreCase, re.Multiline
re.Pattern = "(\d+)-(\d+)?"
re.Global = True
Set ms = re.Execute("10-20 and 30- end")
WScript.Echo ms.Count, TypeName(ms), TypeName(ms(0)), TypeName(ms(0).SubMatches)
For Each m In ms
    s = m.Value & "@" & m.FirstIndex & "+" & m.Length & ":"
    For Each n In m.SubMatches
        s = s & "[" & n & "]" & TypeName(n)
    Next
    WScript.Echo s
Next
WScript.Echo ms(1).SubMatches(0), ms.Item(0).SubMatches.Item(1), ms(0)
Set re2 = CreateObject("VBScript.RegExp")
re2.Pattern = "^\s*(\w+)\s*=\s*(.*?)\s*$"
re2.Multiline = True
re2.Global = True
WScript.Echo re2.Replace("a = 1" & vbLf & "  bb=two  ", "$2:$1")
re2.Pattern = "o"
WScript.Echo re2.Replace("foo", "0"), re2.Test("bar"), re2.Test("BOO")
re2.IgnoreCase = True
WScript.Echo re2.Test("BOO")
Function Upper(match, g1, pos, src)
    Upper = UCase(match) & pos
End Function
re2.Pattern = "(\w)b"
WScript.Echo re2.Replace("ab cb", GetRef("Upper"))
On Error Resume Next
re2.Pattern = "(unclosed"
ok = re2.Test("x")
WScript.Echo Err.Number, Err.Description
Err.Clear
v = ms(5).Value
WScript.Echo Err.Number
' SubMatches(i) reads the group as SubMatches.Item(i) does: a text index converts, an unset group
' is Empty, and an index past the groups is an invalid call.
Err.Clear
WScript.Echo ms(0).SubMatches("1"), ms(0).SubMatches(1) = ms(0).SubMatches.Item(1), IsEmpty(ms(1).SubMatches(1))
v = ms(0).SubMatches(2)
WScript.Echo Err.Number
Err.Clear
v = ms(0).SubMatches(-1)
WScript.Echo Err.Number
Err.Clear
