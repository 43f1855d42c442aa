#ifndef ZOVOZU_TESTS_CASE_NAMES_H
#define ZOVOZU_TESTS_CASE_NAMES_H

// The tables of cases are structs with a `name`: that name ends the test's
// name and is what a failure prints, instead of the struct's bytes.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zovozu_test {

// INSTANTIATE_TEST_SUITE_P(..., zovozu_test::CaseName<Case>)
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

} // namespace zovozu_test

// Beside the case's struct, so that GoogleTest finds it.
#define ZOVOZU_PRINT_CASE_BY_NAME(Case)                   \
    inline void PrintTo(const Case& c, std::ostream* out) \
    {                                                     \
        *out << c.name;                                   \
    }

#endif
