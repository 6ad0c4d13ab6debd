/*
 * Writes a count as whole digits with a comma between groups of three.
 */
#include "stepimport/StepCountText.h"

#include <fmt/format.h>

std::string StepCountText(double n)
{
    const std::string digits = fmt::format("{:.0f}", n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // 5000 gets its comma at i = 1, where three digits remain.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}
