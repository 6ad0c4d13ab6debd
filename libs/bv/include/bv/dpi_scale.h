#pragma once
// The scale factor (1, 1.5 or 2) for sizing interface elements, computed once
// from the screen's dpi.
namespace bv {

double GetDpiScale();
double ScaleByDpi(double value);
double ScaleByDpi(int value);

// Forgets the stored factor so that the next GetDpiScale asks the screen
// again; for tests that install another provider.
void ForgetDpiScale();

} // namespace bv
