(drill_breakthru_1000.nc)
G21 G90 G94 G17 G40 G49 G80
M5
T7 M6
G43
(End Mill Diameter=0.025, Length=0.000, Index=7)
M3 S5000
G0 Z2.540
(Drilling)
S0
M5
M30
