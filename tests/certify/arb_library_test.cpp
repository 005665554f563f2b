#include <gtest/gtest.h>

#include <string>

#include <arb.h>
#include <flint/flint.h>

// The build says which Arb it found (cmake/FindArb.cmake reads the version
// from the headers); the library the tests run with must be that one, so a
// build against FLINT 3 in a prefix of its own really runs FLINT 3.

namespace {

TEST(ArbLibrary, TheLibraryRunIsTheOneTheBuildFound) {
    const std::string found = CORVANE_ARB_KIND;
#if __FLINT_RELEASE >= 30000
    EXPECT_EQ(found, std::string("FLINT ") + flint_version);
#else
    EXPECT_EQ(found, std::string("Arb ") + arb_version + " with FLINT " + flint_version);
#endif
}

}  // namespace
