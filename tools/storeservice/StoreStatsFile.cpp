#include "tools/storeservice/StoreStatsFile.h"

#include <json/json.h>

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>
#include <sys/stat.h>

#include "sys/base/SysFile.h"
#include "sys/base/SysFileWrite.h"
#include "sys/store/SysStoreWire.h"

namespace tools {

std::string StoreStatsFileName(uint64_t uUser) {
  char szName[64];
  std::snprintf(szName, sizeof szName, "stats-%016" PRIX64 ".json", uUser);
  return szName;
}

bool IsStoreAchievementName(const std::string& strName) {
  if (strName.empty() || strName.size() > sys::kStoreAchievementNameMax) return false;
  for (const char c : strName)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

std::string FormatStoreStats(uint64_t uUser, const std::set<std::string>& achievements) {
  Json::Value root(Json::objectValue);
  char szUser[32];
  std::snprintf(szUser, sizeof szUser, "0x%016" PRIX64, uUser);
  root["user"] = szUser;
  Json::Value& list = root["achievements"] = Json::Value(Json::arrayValue);
  for (const std::string& strName : achievements) list.append(strName);
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "  ";
  return Json::writeString(writer, root) + "\n";
}

bool ParseStoreStats(const std::string& strText, std::set<std::string>& achievements, std::string& strWhy) {
  achievements.clear();
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = 16;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string strErrors;
  bool bParsed = false;
  try {
    bParsed = reader->parse(strText.data(), strText.data() + strText.size(), &root, &strErrors);
  } catch (const std::exception& error) {  // the reader throws past its nesting limit
    strErrors = error.what();
  }
  if (!bParsed) {
    strWhy = "not JSON: " + strErrors.substr(0, strErrors.find('\n'));
    return false;
  }
  if (!root.isObject() || !root["achievements"].isArray()) {
    strWhy = "no \"achievements\" list";
    return false;
  }
  const Json::Value& list = root["achievements"];
  if (list.size() > sys::kStoreAchievementsMax) {
    strWhy = "more than " + std::to_string(sys::kStoreAchievementsMax) + " achievements";
    return false;
  }
  std::set<std::string> names;
  for (const Json::Value& name : list) {
    if (!name.isString() || !IsStoreAchievementName(name.asString())) {
      strWhy = "an achievement that is not a name of 1 to " + std::to_string(sys::kStoreAchievementNameMax) +
               " printable bytes";
      return false;
    }
    names.insert(name.asString());
  }
  achievements = std::move(names);
  return true;
}

bool ReadStoreStats(const std::string& strPath, std::set<std::string>& achievements, std::string& strWhy) {
  achievements.clear();
  struct stat info;
  if (lstat(strPath.c_str(), &info) != 0) return true;  // none yet
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strPath.c_str(), kStoreStatsFileMax, strText, eError)) {
    strWhy = sys::DescribeDataFileError(eError);
    return false;
  }
  return ParseStoreStats(strText, achievements, strWhy);
}

bool WriteStoreStats(const std::string& strPath, uint64_t uUser, const std::set<std::string>& achievements,
                     std::string& strWhy) {
  const std::string strText = FormatStoreStats(uUser, achievements);
  return sys::WriteFileReplacing(strPath.c_str(), {{strText.data(), strText.size()}}, strWhy);
}

}  // namespace tools
