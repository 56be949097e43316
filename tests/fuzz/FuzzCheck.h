// fuzzCheck: the harnesses' own assertion. A broken property prints what broke and aborts, which
// libFuzzer reports as a crash with the input that caused it, and the corpus replay as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool holds, const char *property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}
