// The creature name generator: every name once per round in a shuffled
// order, the names exactly as the list gives them.
#include "game/input/ZarnNameGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

std::vector<std::string> Draw(ZarnNameGenerator& generator, uint32_t uCount) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < uCount; ++i) names.emplace_back(generator.NextName().c_str());
  return names;
}

TEST(ZarnNameGeneratorTest, EachNameComesOncePerRoundThenTheRoundRepeats) {
  // Whatever the seed, one round is a permutation of the list and the
  // next round starts over in the same order.
  for (uint32_t uSeed : {0u, 1u, 77u, 0xDEADBEEFu}) {
    ZarnNameGenerator generator;
    generator.Load("Alf,Bert,Cid", uSeed);
    ASSERT_EQ(generator.GetNameCount(), 3u);
    const std::vector<std::string> drawn = Draw(generator, 4);
    std::vector<std::string> round(drawn.begin(), drawn.begin() + 3);
    std::sort(round.begin(), round.end());
    EXPECT_EQ(round, (std::vector<std::string>{"Alf", "Bert", "Cid"})) << uSeed;
    EXPECT_EQ(drawn[3], drawn[0]) << uSeed;
  }
}

TEST(ZarnNameGeneratorTest, ALongListIsAPermutationAndSeedsGiveDifferentOrders) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 50; ++i) {
    expected.push_back("Name" + std::to_string(i));
    text += (i ? "," : "") + expected.back();
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::vector<std::string>> orders;
  for (uint32_t uSeed : {3u, 4u}) {
    ZarnNameGenerator generator;
    generator.Load(text.c_str(), uSeed);
    orders.push_back(Draw(generator, 50));
    std::vector<std::string> sorted = orders.back();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
  }
  // Two seeds giving the same order of fifty names would mean the seed is
  // not used.
  EXPECT_NE(orders[0], orders[1]);
}

TEST(ZarnNameGeneratorTest, NamesAreTakenAsTheyStand) {
  struct Case {
    const char* pszList;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"Solo", {"Solo"}},
      {"Alf, Bert", {" Bert", "Alf"}},
      {",", {"", ""}},
      {"", {""}},
      {"A,,B", {"", "A", "B"}},
  };
  for (const Case& c : cases) {
    ZarnNameGenerator generator;
    generator.Load(c.pszList, 9);
    const uint32_t uCount = static_cast<uint32_t>(c.names.size());
    ASSERT_EQ(generator.GetNameCount(), uCount) << c.pszList;
    std::vector<std::string> drawn = Draw(generator, uCount);
    std::vector<std::string> expected = c.names;
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected) << c.pszList;
    for (const std::string& name : c.names) EXPECT_TRUE(generator.HasName(name.c_str())) << c.pszList;
  }
  ZarnNameGenerator generator;
  generator.Load("Solo", 1);
  EXPECT_EQ(Draw(generator, 3), (std::vector<std::string>{"Solo", "Solo", "Solo"}));
}

TEST(ZarnNameGeneratorTest, IsRandomNameIsExactAndCaseSensitive) {
  ZarnNameGenerator generator;
  generator.Load("Alf, Bert", 5);
  EXPECT_TRUE(generator.HasName("Alf"));
  EXPECT_TRUE(generator.HasName(" Bert"));
  EXPECT_FALSE(generator.HasName("Bert"));  // the space after the comma stays
  EXPECT_FALSE(generator.HasName("alf"));
  EXPECT_FALSE(generator.HasName("Alf "));
  EXPECT_FALSE(generator.HasName(nullptr));
}

TEST(ZarnNameGeneratorTest, TheProgramsGeneratorLoadsOnceAndASecondLoadIsRefused) {
  // Without the localised list the key stands as the only name.
  ZarnNameGenerator::Shutdown();
  EXPECT_STREQ(ZarnNameGenerator::GetNextName().c_str(), "Gui.RandomZarnNames");
  EXPECT_TRUE(ZarnNameGenerator::IsRandomName("Gui.RandomZarnNames"));
  ZarnNameGenerator::Shutdown();
  QebAssertCapture asserts;
  ZarnNameGenerator generator;
  generator.Load("A,B", 1);
  generator.Load("C", 1);
  EXPECT_TRUE(asserts.HasExpression("!m_pszShuffledList"));
  EXPECT_FALSE(generator.HasName("C"));
  generator.Load(nullptr, 1);
  EXPECT_TRUE(asserts.HasExpression("names"));
}

}  // namespace
