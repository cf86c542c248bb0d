' A sales report as scripts write them: 100,000 records built as CSV text by concatenation, split
' back into fields, aggregated in Dictionaries by region, product and month, and printed with
' FormatNumber, FormatPercent and FormatDateTime.
Option Explicit

Const RECORDS = 100000
Dim regions, products
regions = Array("North", "South", "East", "West", "Central")
products = Split("Anvil,Bracket,Cable,Dowel,Easel,Flange,Gasket,Hinge,Insulator,Jack,Knob,Lever," & _
    "Mallet,Nozzle,Oiler,Pulley,Quill,Rivet,Sprocket,Trowel,Valve,Washer,Yoke,Zipper", ",")

' Two-digit text of a month or day.
Function Pad2(n)
    If n < 10 Then Pad2 = "0" & n Else Pad2 = CStr(n)
End Function

' The records as one text, one CSV line each: id, region, product, quantity, unit price, date.
Function BuildRecords(count)
    Dim lines(), i, qty, cents, offset, d
    ReDim lines(count - 1)
    Dim start : start = DateSerial(2026, 1, 1)
    For i = 1 To count
        qty = (i * 7) Mod 13 + 1
        cents = (i * 7919) Mod 50000 + 99
        offset = (i * 13) Mod 365
        d = start + offset
        lines(i - 1) = "R" & i & "," & regions(i Mod 5) & "," & products((i * 31) Mod 24) & "," & qty & "," & _
            (cents / 100) & "," & Year(d) & "-" & Pad2(Month(d)) & "-" & Pad2(Day(d))
    Next
    BuildRecords = Join(lines, vbLf)
End Function

' Adds amount to the running total under key, counting the entries.
Sub AddTo(totals, counts, key, amount)
    If totals.Exists(key) Then
        totals(key) = totals(key) + amount
        counts(key) = counts(key) + 1
    Else
        totals.Add key, amount
        counts.Add key, 1
    End If
End Sub

' The keys of a Dictionary sorted by their totals, largest first (insertion sort: few keys).
Function KeysByTotal(totals)
    Dim keys, i, j, k
    keys = totals.Keys
    For i = 1 To UBound(keys)
        k = keys(i)
        j = i - 1
        Do While j >= 0
            If totals(keys(j)) >= totals(k) Then Exit Do
            keys(j + 1) = keys(j)
            j = j - 1
        Loop
        keys(j + 1) = k
    Next
    KeysByTotal = keys
End Function

' Right-aligns text in a column of the given width.
Function RightAlign(text, width)
    If Len(text) >= width Then RightAlign = text Else RightAlign = Space(width - Len(text)) & text
End Function

Function Money(cents)
    Money = FormatNumber(cents / 100, 2)
End Function

Dim text, lines, fields, i, cents, qty, amount, grand, units, key
Dim byRegion, regionCount, byProduct, productCount, byMonth, monthCount, biggest, biggestLine
Set byRegion = CreateObject("Scripting.Dictionary")
Set regionCount = CreateObject("Scripting.Dictionary")
Set byProduct = CreateObject("Scripting.Dictionary")
Set productCount = CreateObject("Scripting.Dictionary")
Set byMonth = CreateObject("Scripting.Dictionary")
Set monthCount = CreateObject("Scripting.Dictionary")

text = BuildRecords(RECORDS)
lines = Split(text, vbLf)
grand = 0
units = 0
biggest = 0
For i = 0 To UBound(lines)
    fields = Split(lines(i), ",")
    qty = CLng(fields(3))
    cents = CLng(CDbl(fields(4)) * 100)
    amount = qty * cents
    grand = grand + amount
    units = units + qty
    AddTo byRegion, regionCount, fields(1), amount
    AddTo byProduct, productCount, fields(2), amount
    AddTo byMonth, monthCount, Left(fields(5), 7), amount
    If amount > biggest Then
        biggest = amount
        biggestLine = lines(i)
    End If
Next

Dim keys, avg, row, parts
WScript.Echo "Sales report for " & FormatDateTime(DateSerial(2026, 12, 31), vbLongDate)
WScript.Echo "Records: " & FormatNumber(UBound(lines) + 1, 0) & ", units: " & FormatNumber(units, 0) & _
    ", revenue: " & Money(grand)
WScript.Echo "Average unit price: " & Round(grand / units / 100, 4)
WScript.Echo ""
WScript.Echo "Region       Revenue        Share   Orders   Average"
keys = KeysByTotal(byRegion)
For Each key In keys
    avg = Int(byRegion(key) / regionCount(key))
    row = key & Space(8 - Len(key)) & RightAlign(Money(byRegion(key)), 16) & _
        RightAlign(FormatPercent(byRegion(key) / grand, 1), 9) & _
        RightAlign(FormatNumber(regionCount(key), 0), 9) & RightAlign(Money(avg), 10)
    WScript.Echo row
Next
WScript.Echo ""
WScript.Echo "Top products"
keys = KeysByTotal(byProduct)
For i = 0 To 9
    key = keys(i)
    WScript.Echo RightAlign(CStr(i + 1), 2) & ". " & key & Space(10 - Len(key)) & _
        RightAlign(Money(byProduct(key)), 16) & RightAlign(FormatPercent(byProduct(key) / grand, 2), 9)
Next
ReDim parts(UBound(keys) - 10)
For i = 10 To UBound(keys)
    parts(i - 10) = keys(i)
Next
WScript.Echo "Others: " & Join(parts, ", ")
WScript.Echo ""
WScript.Echo "Month                Revenue   Orders   Change"
keys = byMonth.Keys
Dim previous, m
' Months in calendar order: the keys are yyyy-mm text, so a text sort is enough.
For i = 1 To UBound(keys)
    key = keys(i)
    m = i - 1
    Do While m >= 0
        If keys(m) <= key Then Exit Do
        keys(m + 1) = keys(m)
        m = m - 1
    Loop
    keys(m + 1) = key
Next
previous = 0
For Each key In keys
    row = FormatDateTime(DateSerial(CInt(Left(key, 4)), CInt(Mid(key, 6, 2)), 1), vbShortDate)
    row = row & Space(12 - Len(row)) & RightAlign(Money(byMonth(key)), 16) & RightAlign(FormatNumber(monthCount(key), 0), 9)
    If previous > 0 Then
        row = row & RightAlign(FormatPercent((byMonth(key) - previous) / previous, 1), 9)
    Else
        row = row & RightAlign("-", 9)
    End If
    previous = byMonth(key)
    WScript.Echo row
Next
WScript.Echo ""
fields = Split(biggestLine, ",")
WScript.Echo "Largest order: " & fields(0) & " (" & fields(2) & " x" & fields(3) & " at " & fields(4) & ", " & _
    fields(1) & ", " & FormatDateTime(CDate(fields(5)), vbLongDate) & "): " & Money(biggest)
