U   15   15 freak_point 1.000
