#include "camlib/MachineOpRegistry.h"

#include "camlib/bvOpContour.h"
#include "camlib/bvOpDrilling.h"
#include "camlib/bvOpFace.h"
#include "camlib/bvOpParallelFinish.h"
#include "camlib/bvOpWaterline.h"
#include "camlib/bvOpPocket.h"
#include "camlib/bvOpStockEdgePrep.h"

void RegisterMachineOps()
{
    // Each operation kind adds its RegisterMachineOp line here as it arrives.
    RegisterMachineOp("drilling", [] { return std::shared_ptr<CMachineOp>(std::make_shared<bvOpDrilling>()); });
    RegisterMachineOp("face", [] { return std::shared_ptr<CMachineOp>(std::make_shared<bvOpFace>()); });
    RegisterMachineOp("stockEdgePrep",
                      [] { return std::shared_ptr<CMachineOp>(std::make_shared<bvOpStockEdgePrep>()); });
    RegisterMachineOp("contour", [] { return std::shared_ptr<CMachineOp>(std::make_shared<bvOpContour>()); });
    RegisterMachineOp("pocket", [] { return std::shared_ptr<CMachineOp>(std::make_shared<bvOpPocket>()); });
    RegisterMachineOp(bvOpParallelFinish::TypeKey(), &bvOpParallelFinish::Create);
    RegisterMachineOp(bvOpWaterline::TypeKey(), &bvOpWaterline::Create);
}
