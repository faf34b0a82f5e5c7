// A rewards catalogue read from text in place of the rewards file, which
// tests do not mount.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/progression/RewardsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace rewardstest {

// Replaces the catalogue with the reward blocks given
// ("Name = { Type = ...; GUIName = ...; } ...").
inline void LoadRewards(RewardsMan& rewards, const std::string& strBlocks) {
  const std::string strText = "Root = { Rewards = { " + strBlocks + " } }";
  QebPtr<QebScript::Datum> pTree =
      QebScript::Datum::Parse("rewards", strText.c_str(), strText.c_str() + strText.size());
  ASSERT_TRUE(pTree);
  rewards.ClearRewards();
  rewards.LoadRewardsFrom(pTree.Get());
}

}  // namespace rewardstest
