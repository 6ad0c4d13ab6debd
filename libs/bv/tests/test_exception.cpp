/*
 * Throws bv::Exception through a handler for std::exception and checks that it passes by, reaching
 * its own handler with the message unchanged.
 */
#include <exception>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "bv/Exception.h"

static_assert(!std::is_base_of_v<std::exception, bv::Exception>, "only handlers of bv::Exception itself may see it");
static_assert(!std::is_polymorphic_v<bv::Exception>);

TEST(Exception, CarriesItsMessagePastStandardHandlers)
{
    std::string seen;
    try {
        try {
            throw bv::Exception("CPolyline::Trim(), index >= size");
        } catch (const std::exception&) {
            // Runs only if the inner handler matches; the differing text then fails the comparison
            // after both blocks.
            seen = "caught as std::exception";
        }
    } catch (const bv::Exception& e) {
        seen = e.what();
        EXPECT_EQ(e.message, "CPolyline::Trim(), index >= size");
        EXPECT_EQ(e.GetMessage(), e.message);
    }
    EXPECT_EQ(seen, "CPolyline::Trim(), index >= size");

    EXPECT_STREQ(bv::Exception(std::string("text")).what(), "text");
    // A null pointer must read as empty text, since what() has to return a valid string.
    EXPECT_STREQ(bv::Exception(static_cast<const char*>(nullptr)).what(), "");
}
