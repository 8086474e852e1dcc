PN    1   16 run 1.000
PN   21   30 run 1.000
PN    4   27 shift_up 0.885
