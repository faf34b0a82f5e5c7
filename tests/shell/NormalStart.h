// The data's options for the normal start as `zarns` runs it ("?UIMode"
// "NORMAL", no "?AutoExec") and the front end's key script that drives it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

inline void PrepareNormalStart(zarnstest::ScratchData& data, const char* pszKeys) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  for (const auto& [strFrom, strTo] : {std::pair<std::string, std::string>{"AutoExec = true;", "AutoExec = false;"},
                                       {"UIMode = \"DEVELOPER\";", "UIMode = \"NORMAL\";"}}) {
    const size_t uAt = strOptions.find(strFrom);
    ASSERT_NE(uAt, std::string::npos) << strFrom;
    strOptions.replace(uAt, strFrom.size(), strTo);
  }
  data.Write("Scripts/GameOptions.txt", strOptions);
  data.Write("keys.txt", pszKeys);
}

}  // namespace shelltest
