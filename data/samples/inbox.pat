X    7    9 freak_pattern 1.000
X   17   19 freak_pattern 1.000
X    6   10 freak_pattern 1.000
X   20   24 freak_pattern 1.000
X    1    9 run 1.000
X   11   17 run 1.000
X   18   25 run 1.000
X    9   25 shift_up 0.885
