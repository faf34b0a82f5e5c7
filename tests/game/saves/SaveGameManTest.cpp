#include <gtest/gtest.h>

#include <set>

#include "game/saves/SaveGameMan.h"

namespace {

// Marking everyone takes exactly the gamers that hold data, keeps the marks
// already made, makes no data for anyone, and the next save writes them all
// once.
TEST(SaveGameManTest, MarkingEveryGamerTakesThoseWithDataAndTheNextSaveWritesThem) {
  SaveGameMan& saves = *SaveGameMan::GetInstance();
  saves.Clear();
  EXPECT_EQ(saves.MarkAllForWriting(), 0u);  // nobody has data yet
  saves.SaveAll();
  EXPECT_TRUE(saves.GetLastWritten().empty());

  saves.GetGamerData(11);
  saves.GetGamerData(22);
  saves.MarkForWriting(33);  // asked for by the platform, no data held
  EXPECT_FALSE(saves.IsMarkedForWriting(11));
  EXPECT_EQ(saves.MarkAllForWriting(), 2u);
  EXPECT_TRUE(saves.IsMarkedForWriting(11));
  EXPECT_TRUE(saves.IsMarkedForWriting(22));
  EXPECT_EQ(saves.FindGamerData(33), nullptr);  // marking makes no data

  const uint32_t uSaves = saves.GetSaveCount();
  saves.SaveAll();
  EXPECT_EQ(saves.GetSaveCount(), uSaves + 1);
  EXPECT_EQ(saves.GetLastWritten(), (std::set<uint64_t>{11, 22, 33}));
  EXPECT_FALSE(saves.IsMarkedForWriting(11));  // the marks went with the save
  saves.Clear();
}

}  // namespace
