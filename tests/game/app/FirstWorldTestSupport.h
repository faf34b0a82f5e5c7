// The first match's baked world, as the data folder holds it, loaded into
// the world system the way the program loads it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/app/BakedFile.h"
#include "game/app/BakedWorldLoader.h"
#include "qeb/stream/XMemoryStream.h"
#include "tests/support/SourceData.h"

namespace apptest {

// Loads "Missions/FirstWorld.bkw" of the build's data folder; the
// bytes are kept by the caller for as long as the world is used.
inline ::testing::AssertionResult LoadFirstWorld(std::vector<uint8_t>& bytes) {
  std::ifstream in(test_support::DataFolder() + "/Missions/FirstWorld.bkw", std::ios::binary | std::ios::ate);
  if (!in.good()) return ::testing::AssertionFailure() << "no FirstWorld.bkw in the data folder";
  // In one read: the world is tens of megabytes, and a character at a time
  // (test code is built unoptimised, with sanitizers) took seconds a load.
  const std::streamoff iSize = in.tellg();
  if (iSize <= 0) return ::testing::AssertionFailure() << "FirstWorld.bkw is empty or cannot be measured";
  bytes.resize(static_cast<size_t>(iSize));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), iSize))
    return ::testing::AssertionFailure() << "FirstWorld.bkw could not be read whole";
  if (!WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false))
    return ::testing::AssertionFailure() << "the world system did not start";
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  {
    BakedFile file;
    std::string strWhy;
    if (!file.OpenStream(pStream, BakedFile::kMode_Read))
      result = ::testing::AssertionFailure() << "the baked file did not open";
    else if (!BakedWorldLoader::Load(file, strWhy))
      result = ::testing::AssertionFailure() << strWhy;
  }
  pStream->Release();
  return result;
}

}  // namespace apptest
