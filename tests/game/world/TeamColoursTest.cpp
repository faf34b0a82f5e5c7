#include "game/world/TeamColours.h"

#include <gtest/gtest.h>

#include <cstdint>

// Indices past the palette's last entry read white, as one shared entry.
TEST(TeamColours, PaletteEntriesAndIndicesPastTheEndReadWhite) {
  struct Case {
    uint32_t uIndex;
    uint32_t uArgb;
  };
  for (const Case& c : {Case{0, 0xFF616AE1u}, Case{3, 0xFFF34F8Du}, Case{5, 0xFFD7E231u}, Case{6, 0xFFFFFFFFu},
                        Case{7, 0xFFFFFFFFu}, Case{0xFFFFFFFFu, 0xFFFFFFFFu}})
    EXPECT_EQ(GetTeamColour(c.uIndex), c.uArgb) << c.uIndex;
  EXPECT_EQ(&GetTeamColour(7), &GetTeamColour(6));
  EXPECT_EQ(&GetTeamColour(0xFFFFFFFFu), &GetTeamColour(6));
}
