#pragma once
// The engine of relief smoothing. Every cell is a mass pulled toward its four
// neighbours and, as strongly as the level leaves it, back toward its initial
// height; cells move by a damped step that carries momentum from one iteration
// to the next. The passes run over the rows in parallel.

#include <functional>

#include "bv/ZData.h"

class CGeometry;

struct SMData {
    double z = 0;
    double zPrev = 0;
    double force = 0;
    double zInitial = 0;
    double weight = 0;  // 2 free, 0 fixed
    double spare = 0;
    bool hasInitial = false;
};

class ReliefSmoother {
public:
    ReliefSmoother() = default;
    ReliefSmoother(int width, int height) { Resize(width, height); }

    void Resize(int width, int height);
    // False when the model is not a relief.
    bool LoadRelief(CGeometry* model);
    // 1 to 99, kept as a fraction.
    void SetLevel(int level);
    int GetLevel() const { return static_cast<int>(100 * k); }
    void BuildCoarseGrid(int step);
    // At most count iterations; before each the callback gets its number and may
    // stop the run by answering false. Returns the number run.
    int Run(int count, const std::function<bool(int)>& callback);
    bool Refine();
    // Hands the relief a new grid of the fine heights; the old grid object is
    // never written. False for another kind of model or another size.
    bool StoreToRelief(CGeometry* model);
    void ResetVelocity();

    void SetInitial(int x, int y, double h);
    void SetHeight(int x, int y, double h);
    double GetHeight(int x, int y) const { return fine.GetData(x, y).z; }
    double GetInitial(int x, int y) const { return fine.GetData(x, y).zInitial; }

private:
    void ForceRows(int first, int end);
    void MoveRows(int first, int end);
    CZData<SMData>& Work() { return sameGrid ? fine : coarse; }

    CZData<SMData> fine;
    CZData<SMData> coarse;
    int step = 0;
    double k = 0.5;
    // The passes work on the fine grid itself (step 1).
    bool sameGrid = false;
};
