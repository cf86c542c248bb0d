' The description Err.Raise gives each number when the call names none: a run-time error's own text,
' "Unknown runtime error" for any other number (compile error numbers and user-defined ones included).
Dim numbers, i
numbers = Array(5, 6, 9, 13, 53, 70, 76, 424, 429, 438, 450, 500, 505, 5008, 5017, 5021, _
    1000, 1001, 1002, 1025, 1058, 1234, 5000, 32767, 65535, vbObjectError + 1, vbObjectError + 513, &H800A000D)
On Error Resume Next
For i = 0 To UBound(numbers)
    Err.Clear
    Err.Raise numbers(i)
    WScript.Echo numbers(i) & " -> " & Err.Number & " " & Err.Description & " | " & Err.Source
Next
