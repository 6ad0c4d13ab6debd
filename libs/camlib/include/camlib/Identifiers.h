#pragma once

// Identifiers are made in the base library, which the mesh objects need too.
#include "bv/Identifiers.h"
