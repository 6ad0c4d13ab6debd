#pragma once
// Shared with the libraries' tests, which speak to a comma-decimal user too.
#include "../../../libs/bv/tests/comma_decimal_user.h"
