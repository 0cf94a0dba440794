/*
 * Multiplies nominal timeouts by one process-wide factor, which stays 1.0 until a test sets it.
 */
#include "Timeouts.h"

#include <algorithm>

namespace {
double g_scale = 1.0;
}

std::chrono::milliseconds Timeouts::effective(std::chrono::milliseconds nominal)
{
    const auto scaled = static_cast<long long>(static_cast<double>(nominal.count()) * g_scale);
    // Never below 1 ms: 60 ms at scale 0.001 truncates to 0 and becomes 1.
    return std::chrono::milliseconds(std::max(1LL, scaled));
}

void Timeouts::setScaleForTesting(double scale)
{
    g_scale = scale > 0 ? scale : 1.0;
}
