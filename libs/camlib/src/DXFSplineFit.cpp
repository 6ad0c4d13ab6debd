// A spline drawn by its fit points: the curve through them, as CAD programs make it.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "camlib/DXFReader.h"

namespace {

struct FitVector {
    double x = 0.0, y = 0.0;
};

double FitCross(const FitVector& a, const FitVector& b) { return std::abs(a.x * b.y - a.y * b.x); }

// The direction of the curve at its first point from the first chords, by the
// five-point rule (Akima): the chords before the start continue the first
// ones linearly.
FitVector FitStartDirection(const std::vector<double>& x, const std::vector<double>& y)
{
    const FitVector q1{x[1] - x[0], y[1] - y[0]}, q2{x[2] - x[1], y[2] - y[1]};
    const FitVector q0{2 * q1.x - q2.x, 2 * q1.y - q2.y}, qm{2 * q0.x - q1.x, 2 * q0.y - q1.y};
    const double a = FitCross(qm, q0), b = FitCross(q1, q2);
    const double alpha = a + b > 0.0 ? a / (a + b) : 0.5;
    return {(1 - alpha) * q0.x + alpha * q1.x, (1 - alpha) * q0.y + alpha * q1.y};
}

// Solves the banded system in place by elimination without pivoting (the
// interpolation matrix is totally positive); rows hold 2 * half + 1 entries
// centred on the diagonal.
bool SolveFitBand(std::vector<double>& band, int size, int half, std::vector<double>& x, std::vector<double>& y)
{
    const int width = 2 * half + 1;
    const auto at = [&](int row, int column) -> double& {
        return band[static_cast<std::size_t>(row * width + (column - row + half))];
    };
    for (int k = 0; k < size; ++k) {
        const double pivot = at(k, k);
        if (!(std::abs(pivot) > 1e-300))
            return false;
        for (int row = k + 1; row <= std::min(size - 1, k + half); ++row) {
            const double factor = at(row, k) / pivot;
            if (factor == 0.0)
                continue;
            for (int column = k; column <= std::min(size - 1, k + half); ++column)
                at(row, column) -= factor * at(k, column);
            x[row] -= factor * x[k];
            y[row] -= factor * y[k];
        }
    }
    for (int k = size - 1; k >= 0; --k) {
        for (int column = k + 1; column <= std::min(size - 1, k + half); ++column) {
            x[k] -= at(k, column) * x[column];
            y[k] -= at(k, column) * y[column];
        }
        x[k] /= at(k, k);
        y[k] /= at(k, k);
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            return false;
    }
    return true;
}

}  // namespace

bool InterpolateFitPoints(std::vector<double> fitX, std::vector<double> fitY, const double* startTangent,
                          const double* endTangent, int& degreeOut, std::vector<double>& knots,
                          std::vector<double>& controlX, std::vector<double>& controlY)
{
    // A point written twice in a row adds no parameter step and would leave
    // the system without a solution.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < fitX.size(); ++i) {
        if (kept > 0 && fitX[i] == fitX[kept - 1] && fitY[i] == fitY[kept - 1])
            continue;
        fitX[kept] = fitX[i];
        fitY[kept] = fitY[i];
        ++kept;
    }
    fitX.resize(kept);
    fitY.resize(kept);
    if (kept < 2)
        return false;
    const int n = static_cast<int>(kept) - 1;

    // Parameters by chord length.
    std::vector<double> u(kept, 0.0);
    double total = 0.0;
    for (int k = 1; k <= n; ++k) {
        total += std::hypot(fitX[k] - fitX[k - 1], fitY[k] - fitY[k - 1]);
        u[k] = total;
    }
    if (!(total > 0.0) || !std::isfinite(total))
        return false;
    for (int k = 1; k < n; ++k)
        u[k] /= total;
    u[n] = 1.0;
    if (n == 1) {
        degreeOut = 1;
        knots = {0.0, 0.0, 1.0, 1.0};
        controlX = fitX;
        controlY = fitY;
        return true;
    }

    // A cubic through the points whose end derivatives are given: the
    // tangents written with the spline, or estimated from the first and last
    // chords, each as long as the whole polygon of points. Its n + 3 control
    // points are clamped to the ends; the inner knots average the parameters.
    const int p = 3;
    const int controls = n + 3;
    knots.assign(static_cast<std::size_t>(controls + p + 1), 0.0);
    for (int j = 0; j <= n - p + 1; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i)
            sum += u[static_cast<std::size_t>(std::clamp(i, 0, n))];
        knots[static_cast<std::size_t>(j + p + 1)] = sum / p;
    }
    for (int j = controls; j <= controls + p; ++j)
        knots[static_cast<std::size_t>(j)] = 1.0;
    // Averages of rising parameters rise; rounding must not make them fall.
    std::sort(knots.begin(), knots.end());

    const auto direction = [&](const double* given, bool atEnd) {
        FitVector d;
        if (given && std::isfinite(given[0]) && std::isfinite(given[1]) && std::hypot(given[0], given[1]) > 0.0) {
            d = {given[0], given[1]};
        } else {
            if (!atEnd) {
                d = FitStartDirection(fitX, fitY);
            } else {
                std::vector<double> rx(fitX.rbegin(), fitX.rend()), ry(fitY.rbegin(), fitY.rend());
                d = FitStartDirection(rx, ry);
                d = {-d.x, -d.y};
            }
        }
        const double length = std::hypot(d.x, d.y);
        if (!(length > 0.0))
            d = atEnd ? FitVector{fitX[n] - fitX[n - 1], fitY[n] - fitY[n - 1]} : FitVector{fitX[1] - fitX[0], fitY[1] - fitY[0]};
        const double scale = total / std::hypot(d.x, d.y);
        return FitVector{d.x * scale, d.y * scale};
    };
    const FitVector d0 = direction(startTangent, false), dn = direction(endTangent, true);

    const int half = p + 1;
    const int width = 2 * half + 1;
    std::vector<double> band(static_cast<std::size_t>(controls * width), 0.0);
    const auto at = [&](int row, int column) -> double& {
        return band[static_cast<std::size_t>(row * width + (column - row + half))];
    };
    controlX.assign(static_cast<std::size_t>(controls), 0.0);
    controlY.assign(static_cast<std::size_t>(controls), 0.0);
    at(0, 0) = 1.0;
    controlX[0] = fitX[0];
    controlY[0] = fitY[0];
    const double startStep = knots[p + 1] / p, endStep = (1.0 - knots[knots.size() - p - 2]) / p;
    at(1, 0) = -1.0;
    at(1, 1) = 1.0;
    controlX[1] = d0.x * startStep;
    controlY[1] = d0.y * startStep;
    std::vector<double> window;
    for (int k = 1; k < n; ++k) {
        const int row = k + 1;
        const int first = SplineBasisWindow(u[k], p, knots, window);
        if (first < -p)
            return false;
        for (int r = 0; r <= p; ++r) {
            const int column = first + r;
            if (column < 0 || column >= controls || window[r] == 0.0)
                continue;
            if (std::abs(column - row) > half)
                return false;
            at(row, column) = window[r];
        }
        controlX[row] = fitX[k];
        controlY[row] = fitY[k];
    }
    at(controls - 2, controls - 2) = -1.0;
    at(controls - 2, controls - 1) = 1.0;
    controlX[controls - 2] = dn.x * endStep;
    controlY[controls - 2] = dn.y * endStep;
    at(controls - 1, controls - 1) = 1.0;
    controlX[controls - 1] = fitX[n];
    controlY[controls - 1] = fitY[n];
    if (!SolveFitBand(band, controls, half, controlX, controlY))
        return false;
    degreeOut = p;
    return true;
}
