R   22   24 freak_pattern 1.000
X   23   23 freak_point 1.000
X   29   36 dec_trend 1.000
