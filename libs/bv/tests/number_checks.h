#pragma once
// Checks of every routine that reads or writes numbers as text. They run once in
// the "C" locale and once under a comma-decimal locale.

void CheckNumberText();
void CheckLengthNumbers();
void CheckJsonNumbers();
