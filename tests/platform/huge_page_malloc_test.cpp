/*
 * Runs a table of current tunable strings through huge_page_tunables and compares the string to
 * restart with. The result is nullopt when glibc.malloc.hugetlb is already present, whether as 0,
 * 1 or 2, and other tunables are kept in front.
 */
#include <gtest/gtest.h>

#include "platform/huge_page_malloc.h"

TEST(HugePageMalloc, TheTunableIsAddedToThePlayersOwnAndNeverOverridesThem) {
    struct Case {
        const char* current;
        std::optional<std::string> restart_with;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=0", "glibc.malloc.check=0:glibc.malloc.hugetlb=1"},
        // Already there: the restarted run itself, or a player who chose.
        {"glibc.malloc.hugetlb=1", std::nullopt},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.check=0:glibc.malloc.hugetlb=2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current ? c.current : "(unset)");
        EXPECT_EQ(huge_page_tunables(c.current), c.restart_with);
    }
}
