(parallel_limit_0.1.nc)
G21 G90 G94 G17 G40 G49 G80
M5
T2 M6
G43
(Ball End Diameter=0.125, Length=2.500, Index=2)
M3 S5000
G0 Z2.540
(Parallel Finish)
S0
M5
M30
