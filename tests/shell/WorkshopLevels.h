// User-made levels for a run: a level installed in a data copy's levels'
// folder (as the workshop's download leaves it), and the loopback store
// service's workshop items with the program's store user (the service's
// first user) subscribed to them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"

namespace shelltest {

// The level of workshop item uId installed: its description names the group
// "UGC_<id>", whose mission block gives the baked file's folder and name
// (strName.bkw, here a copy of the baked world file of the data's own given).
inline void InstallWorkshopLevel(const zarnstest::ScratchData& data, uint64_t uId, const std::string& strName,
                                 const std::string& strBakedWorld) {
  const std::string strId = std::to_string(uId);
  const std::filesystem::path level = data.Data() / "WorkshopLevels" / strId;
  std::filesystem::create_directories(level);
  data.Write("WorkshopLevels/" + strId + "/CustomUGC.udf",
             "D = { Header = { Version = 1; } UGC_" + strId +
                 " = { Type = \"UGCMission\"; Mission = { Name = \"" + strName +
                 "\"; MappedPath = \"userLevels:/" + strId + "/\"; } } }\n");
  std::error_code ec;
  std::filesystem::copy_file(data.Data() / strBakedWorld, level / (strName + ".bkw"), ec);
  ASSERT_FALSE(ec) << strBakedWorld << ": " << ec.message();
}

inline void WriteStoreServiceFile(const test_support::StoreServiceProcess& service,
                                  const std::string& strPath, const std::string& strBytes) {
  const std::filesystem::path path = std::filesystem::path(service.GetFolder()) / strPath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << strBytes;
}

// One item of the service's workshop.
struct WorkshopItem {
  uint64_t uId;
  std::string strTitle, strTags, strPackage;
};

// The items given published on the service's workshop and subscribed by the
// program's store user, in their order.
inline void SubscribeToWorkshopItems(const test_support::StoreServiceProcess& service,
                                     const std::vector<WorkshopItem>& items) {
  std::string strSubscribed;
  for (const WorkshopItem& item : items) {
    WriteStoreServiceFile(service, "workshop/" + std::to_string(item.uId) + "/item.txt",
                          "title " + item.strTitle + "\ntags " + item.strTags + "\nupdated 1000\npackage " +
                              item.strPackage + "\n");
    strSubscribed += std::to_string(item.uId) + "\n";
  }
  WriteStoreServiceFile(service, "users/" + std::to_string(0x0110000100000001ull) + "/subscribed.txt",
                        strSubscribed);
}

}  // namespace shelltest
