#include "camlib/MachineOpRegistry.h"

#include "camlib/bvOp2D.h"
#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpFinish.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpPencil.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpRough.h"
#include "camlib/bvOpStockEdgePrep.h"
#include "camlib/bvOpWaterline.h"

namespace {

// Every kind is made the same way: a fresh operation with its defaults.
template <class Op>
void Register(const char* key)
{
    RegisterMachineOp(key, [] { return std::shared_ptr<CMachineOp>(std::make_shared<Op>()); });
}

}  // namespace

void RegisterMachineOps()
{
    // Each operation kind adds its line here as it arrives.
    Register<bvOpDrilling>("drilling");
    Register<bvOpFace>("face");
    Register<bvOpStockEdgePrep>("stockEdgePrep");
    Register<bvOpContour>("contour");
    Register<bvOpPocket>("pocket");
    Register<bvOpParallelFinish>(bvOpParallelFinish::TypeKey());
    Register<bvOpWaterline>(bvOpWaterline::TypeKey());
    Register<bvOpPencil>(bvOpPencil::TypeKey());
    Register<bvOpFinish>(bvOpFinish::TypeKey());
    Register<bvOp2D>(bvOp2D::TypeKey());
    Register<bvOpRough>(bvOpRough::TypeKey());
}
