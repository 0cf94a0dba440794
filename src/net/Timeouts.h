#pragma once

#include <chrono>

// Turns a request's nominal timeout into the one in force. Outside tests the
// two are equal; a test may shrink every timeout by one factor so the 3-second
// to 240-second rules can be exercised in a fraction of a second.
class Timeouts
{
public:
    static std::chrono::milliseconds effective(std::chrono::milliseconds nominal);
    // 1.0 restores the real timeouts.
    static void setScaleForTesting(double scale);
};
