' Operator precedence and grouping: each case is a chain without parentheses, then the grouping it must
' take, then the grouping that neighbouring levels swapped (or the other associativity) would give.
Dim cases, i
cases = Array( _
    "False Imp True Eqv False", "False Imp (True Eqv False)", "(False Imp True) Eqv False", _
    "1 Xor 0 Or 1", "1 Xor (0 Or 1)", "(1 Xor 0) Or 1", _
    "1 Or 1 And 0", "1 Or (1 And 0)", "(1 Or 1) And 0", _
    "Not 1 And 0", "(Not 1) And 0", "Not (1 And 0)", _
    "Not 1 = 2", "Not (1 = 2)", "(Not 1) = 2", _
    "1 <> Not 0 = 0", "1 <> Not (0 = 0)", "(1 <> Not 0) = 0", _
    "1 = 2 & 3", "1 = (2 & 3)", "(1 = 2) & 3", _
    "1 <> 2 & 3", "1 <> (2 & 3)", "(1 <> 2) & 3", _
    "1 < 2 & 3", "1 < (2 & 3)", "(1 < 2) & 3", _
    "1 > 2 & 3", "1 > (2 & 3)", "(1 > 2) & 3", _
    "1 <= 2 & 3", "1 <= (2 & 3)", "(1 <= 2) & 3", _
    "1 >= 2 & 3", "1 >= (2 & 3)", "(1 >= 2) & 3", _
    "1 & 9 + 1", "1 & (9 + 1)", "(1 & 9) + 1", _
    "1 & 2 - 3", "1 & (2 - 3)", "(1 & 2) - 3", _
    "1 + 5 Mod 3", "1 + (5 Mod 3)", "(1 + 5) Mod 3", _
    "7 - 5 Mod 3", "7 - (5 Mod 3)", "(7 - 5) Mod 3", _
    "9 Mod 6 \ 2", "9 Mod (6 \ 2)", "(9 Mod 6) \ 2", _
    "9 \ 2 * 2", "9 \ (2 * 2)", "(9 \ 2) * 2", _
    "9 \ 4 / 2", "9 \ (4 / 2)", "(9 \ 4) / 2", _
    "-3 ^ 2", "(-3) ^ 2", "-(3 ^ 2)", _
    "2 ^ 3 ^ 2", "(2 ^ 3) ^ 2", "2 ^ (3 ^ 2)", _
    "12 / 3 / 2", "(12 / 3) / 2", "12 / (3 / 2)", _
    "10 - 2 - 3", "(10 - 2) - 3", "10 - (2 - 3)")
For i = 0 To UBound(cases) Step 3
    WScript.Echo cases(i) & " -> " & Eval(cases(i)) & " | " & Eval(cases(i + 1)) & " | not " & Eval(cases(i + 2))
Next
' Written as statements, not through Eval.
WScript.Echo 1 + 5 Mod 3, 9 Mod 6 \ 2, 1 < 2 & 3, False Imp True Eqv False
