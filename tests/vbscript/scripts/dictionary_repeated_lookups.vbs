' A key looked up again and again while the Dictionary changes under it: removed, renamed, cleared,
' added back, and entries renumbered when many removals compact the store.
Dim d, i, s
Set d = CreateObject("Scripting.Dictionary")
d.Add "a", 1
d.Add "b", 2
WScript.Echo d.Exists("a"), d("a"), d.Exists("a")
d.Remove "a"
WScript.Echo d.Exists("a"), d.Count
d.Key("b") = "c"
WScript.Echo d.Exists("b"), d.Exists("c"), d("c")
d.RemoveAll
WScript.Echo d.Exists("c"), d.Count
d.Add "c", 3
WScript.Echo d("c")
For i = 1 To 60
    d.Add "k" & i, i
Next
WScript.Echo d("k40"), d.Exists("k40")
For i = 1 To 50
    d.Remove "k" & i
Next
' The removals closed the holes: the entries after them moved.
s = ""
For i = 45 To 60
    If d.Exists("k" & i) Then s = s & d("k" & i) & " "
Next
WScript.Echo s & d.Count
d("k55") = d("k55") + 100
WScript.Echo d("k55"), d("k56"), Join(d.Keys, ",")
' Under text compare a key matches in any letter case.
Set d = CreateObject("Scripting.Dictionary")
d.CompareMode = vbTextCompare
d.Add "Key", 1
WScript.Echo d.Exists("KEY"), d("key"), d.Exists("KEY")
