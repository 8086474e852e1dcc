C    7   14 run 1.000
