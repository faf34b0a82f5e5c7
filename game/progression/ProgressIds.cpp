/*
 * Resolves progress names to ids and builds the list of fixed names once, on the first request.
 * The ProgressId constructors pass a name to ProgressTracking, whose table is itself seeded from
 * GetFixedName.
 */
#include "game/progression/ProgressIds.h"

#include <array>
#include <cstdio>
#include <string>

#include "game/progression/ProgressTracking.h"
#include "qeb/xbase/XString.h"

ProgressId::ProgressId(const char* pszName)
    : m_uValue(ProgressTracking::GetCriteriaIndex(XString(pszName != nullptr ? pszName : ""))) {}

ProgressId::ProgressId(const XString& name) : m_uValue(ProgressTracking::GetCriteriaIndex(name)) {}

namespace {

// The fixed names in id order; the two-digit numbers are zero-padded.
std::array<std::string, kNumFixedProgressIds> MakeFixedNames() {
  std::array<std::string, kNumFixedProgressIds> names;
  uint32_t n = 0;
  auto add = [&](const std::string& s) { names[n++] = s; };
  auto numbered = [&](const char* pszBefore, uint32_t uFirst, uint32_t uLast, const char* pszAfter) {
    for (uint32_t i = uFirst; i <= uLast; ++i) {
      char sz[48];
      std::snprintf(sz, sizeof(sz), "%s%02u%s", pszBefore, i, pszAfter);
      add(sz);
    }
  };
  add("INVALID");
  add("NO_LOCK");
  add("NEVER_UNLOCKED");
  // Position decides the id: TrainingMission01 to 10 take 3 to 12, TrainingBasic 13, and
  // Campaign06 lands on 36, which kProgressId_FirstCampaign relies on. Inserting a name earlier
  // shifts all later ids.
  numbered("TrainingMission", 1, 10, "");
  add("TrainingBasic");
  numbered("TrainingMission", 11, 20, "");
  add("TrainingAdvanced");
  add("AllTrainingComplete");
  numbered("Challenge", 1, 10, "");
  numbered("Campaign", 6, 30, "");
  numbered("Campaign", 6, 30, "Unlocked");
  numbered("Challenge", 1, 10, "Completed");
  return names;
}

}  // namespace

const char* ProgressIds::GetFixedName(uint32_t uId) {
  // The static array keeps the returned pointers valid after the call.
  static const std::array<std::string, kNumFixedProgressIds> s_Names = MakeFixedNames();
  return uId < kNumFixedProgressIds ? s_Names[uId].c_str() : "";
}
