#pragma once
// The start-up checks of lengths, with narrow and with wide text. Each leaves the
// process default unit at millimetres.

bool tDimensionTest();
bool tWDimensionTest();
