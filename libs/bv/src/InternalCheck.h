#pragma once

#include "bv/InternalCheck.h"
