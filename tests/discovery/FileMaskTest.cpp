#include "discovery/FileMask.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase
{
    const char *mask;
    const char *name;
    bool matches;
};

class FileMaskTest : public testing::TestWithParam<MaskCase>
{
};

TEST_P(FileMaskTest, MatchesLikeTheUsersExpect)
{
    const MaskCase &c = GetParam();
    EXPECT_EQ(FileMask(c.mask).Matches(c.name), c.matches) << c.mask << " / " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FileMaskTest,
    testing::Values(MaskCase {"*.gdb", "a.gdb", true}, MaskCase {"*.gdb", "A.GDB", true},
                    MaskCase {"*.GDB", "a.gdb", true}, MaskCase {"*.gdb", "a.gdb.bak", false},
                    MaskCase {"*.gdb", "gdb", false}, MaskCase {"*.*", "noextension", true},
                    MaskCase {"*.*", ".hidden", true}, MaskCase {"*", "a.b.c", true},
                    MaskCase {"a?c.ib", "abc.ib", true}, MaskCase {"a?c.ib", "ac.ib", false},
                    MaskCase {"a?c.ib", "abbc.ib", false}, MaskCase {"Data", "data", true},
                    MaskCase {"Data", "data2", false}, MaskCase {"*a*b*", "xxaybz", true},
                    MaskCase {"*a*b*", "xxbya", false}, MaskCase {"kunde*.*", "Kunde", true},
                    MaskCase {"kunde*.*", "kunden.fdb", true}, MaskCase {"kunde*.*", "kund", false},
                    MaskCase {"?", "", false}, MaskCase {"", "a", false},
                    MaskCase {"*.f?b", "x.FDB", true}, MaskCase {"*.f?b", "x.fb", false},
                    MaskCase {"ä*.ib", "äpfel.ib", true}));

} // namespace
