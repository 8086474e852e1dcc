P   15   19 freak_pattern 1.000
P   20   24 freak_pattern 1.000
P    1    7 run 1.000
P   16   22 run 1.000
P    8   22 shift_up 0.886
