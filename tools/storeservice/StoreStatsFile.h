// The statistics file of one store user: the user's achievements, kept by
// the store service as "stats-<user id in hexadecimal>.json" in its folder:
//   {"user": "0x0110000100000001", "achievements": ["ACH_A", "ACH_B"]}
// Names are 1 to kStoreAchievementNameMax printable ASCII bytes, at most
// kStoreAchievementsMax of them, in name order. The file is written whole
// through a temporary renamed over it. Everything read from it is outside
// input: a file that does not parse as that form reads as no achievements.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace tools {

inline constexpr uint64_t kStoreStatsFileMax = 256 * 1024;

std::string StoreStatsFileName(uint64_t uUser);
// 1 to kStoreAchievementNameMax bytes, each printable ASCII (space to '~').
bool IsStoreAchievementName(const std::string& strName);
// The file's text for the achievements.
std::string FormatStoreStats(uint64_t uUser, const std::set<std::string>& achievements);
// False (and why) for text that is not a statistics file; the set is then
// empty.
bool ParseStoreStats(const std::string& strText, std::set<std::string>& achievements, std::string& strWhy);
// Reads the file: a missing file is no achievements (true); a damaged or
// unreadable one is no achievements too, and false with why.
bool ReadStoreStats(const std::string& strPath, std::set<std::string>& achievements, std::string& strWhy);
bool WriteStoreStats(const std::string& strPath, uint64_t uUser, const std::set<std::string>& achievements,
                     std::string& strWhy);

}  // namespace tools
