#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the fuzz target with a message when a property does not hold; the
// fuzzer then keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)
