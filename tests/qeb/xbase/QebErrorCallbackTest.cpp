/*
 * Swaps a collecting callback in and out and checks that texts reach it with their level, while a
 * call without one returns false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebErrorCallback.h"

namespace {

std::vector<std::pair<int32_t, std::string>> s_Received;
void Collect(int32_t iLevel, const char* pszText) { s_Received.emplace_back(iLevel, pszText); }

TEST(QebErrorCallbackTest, TextsReachTheInstalledCallbackAndAreDroppedWithoutOne) {
  s_Received.clear();
  const QebErrorCallbackFunc pfnPrevious = QebSetErrorCallback(nullptr);
  EXPECT_FALSE(QebErrorCallback(1, "dropped"));
  EXPECT_EQ(QebSetErrorCallback(&Collect), nullptr);
  EXPECT_EQ(QebGetErrorCallback(), &Collect);
  EXPECT_TRUE(QebErrorCallback(1, "first"));
  // A null text has to arrive as an empty string, since Collect builds a std::string from the
  // pointer it gets.
  EXPECT_TRUE(QebErrorCallback(3, nullptr));
  EXPECT_EQ(QebSetErrorCallback(pfnPrevious), &Collect);
  ASSERT_EQ(s_Received.size(), 2u);
  EXPECT_EQ(s_Received[0], (std::pair<int32_t, std::string>{1, "first"}));
  EXPECT_EQ(s_Received[1], (std::pair<int32_t, std::string>{3, ""}));
}

}  // namespace
