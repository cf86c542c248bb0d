' SetLocale and what follows it: CStr of numbers, currency and dates, the Format functions, CDbl and IsNumeric of text.
Dim d : d = DateSerial(2026, 3, 5) + TimeSerial(14, 7, 9)
Dim ids : ids = Array(1033, 1031, 1036, 1041)
For Each id In ids
  SetLocale id
  WScript.Echo GetLocale & " | " & CStr(1234.5) & " | " & CStr(d) & " | " & FormatNumber(1234567.891) & " | " & FormatCurrency(-1234.5) & " | " & FormatPercent(0.256) & " | " & CDbl("1,5") & " | " & IsNumeric("1,5") & " | " & CStr(CCur(2.25)) & " | " & FormatDateTime(d, 2) & " " & FormatDateTime(d, 3)
Next
On Error Resume Next
x = SetLocale(9999) : WScript.Echo Err.Number & " " & GetLocale
Err.Clear : x = SetLocale("de-de") : WScript.Echo x & " " & GetLocale
Err.Clear
SetLocale 1031
WScript.Echo CDbl("1.234,5") & " " & IsNumeric("1.5e3") & " " & (CDbl("2,5") * 2) & " " & 0.5
SetLocale 0
WScript.Echo GetLocale & " " & 0.5
