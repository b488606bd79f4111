10 REM Monthly savings: what a deposit grows to
20 INPUT "Deposit each month"; D
30 INPUT "Yearly interest in percent"; R
40 INPUT "Number of months"; N
50 T = 0
60 FOR I = 1 TO N
70 T = (T + D) * (1 + R / 1200)
80 NEXT I
90 PRINT "After"; N; "months:"; INT(T * 100 + .5) / 100
100 END
