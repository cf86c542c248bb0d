' A Dictionary with several hundred entries: removals that compact the store, keys of every kind,
' renames under text compare, and items released first to last when the Dictionary goes.
Class Tracked
    Public Name
    Private Sub Class_Terminate
        released = released & Name & " "
    End Sub
End Class

Dim d, i, s, released, t
Set d = CreateObject("Scripting.Dictionary")
For i = 1 To 300
    d.Add "k" & i, i
Next
For i = 1 To 300 Step 2
    d.Remove "k" & i
Next
s = 0
For i = 2 To 300 Step 2
    s = s + d("k" & i)
Next
WScript.Echo d.Count, s, d.Exists("k1"), d.Exists("k300"), d.Keys()(0), d.Keys()(149)
d.Add 1, "one"
d.Add 2.5, "two and a half"
d.Add True, "true"
d.Add Null, "null"
WScript.Echo d(1), d(1.0), d(CByte(1)), d.Exists("1"), d(2.5), d(True), d(Null), d.Count
d.RemoveAll
d.CompareMode = vbTextCompare
d.Add "Apple", 1
d.Add "pear", 2
d.Key("APPLE") = "Quince"
WScript.Echo d.Exists("apple"), d("QUINCE"), Join(d.Keys, ","), d.Exists("PEAR")
d.Key("quince") = "QUINCE"
WScript.Echo Join(d.Keys, ",")
Set d = CreateObject("Scripting.Dictionary")
For i = 1 To 3
    Set t = New Tracked
    t.Name = "t" & i
    d.Add t.Name, t
Next
Set t = Nothing
released = ""
Set d = Nothing
WScript.Echo released
