#include <gtest/gtest.h>

#include "bv/selftest.h"
#include "camlib/PostSelfCheck.h"
#include "post_test_support.h"

namespace {

// Printed numbers must not follow the C locale's decimal separator.
class PostSelfCheckTest : public PostLocaleTest {};

TEST_P(PostSelfCheckTest, EveryCasePasses)
{
    try {
        EXPECT_TRUE(PostSelfCheck());
    } catch (const bv::CTestCaseFailed& e) {
        ADD_FAILURE_AT(e.File().c_str(), e.Line()) << e.Expression();
    }
}

POST_LOCALES(PostSelfCheckTest);

}  // namespace
