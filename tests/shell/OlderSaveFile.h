// A plain save of an older build ("chickaboom") for the program tests of
// the player's save: the main data's text in the frame of the save file,
// written for the player the offline store signs in.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

// Writes a save file of the file text given (its whole "MainFile"), framed
// as the save file is, and its version file (a plain file's), below the
// user data folder given; the file's image into image, and the folder it is
// in.
inline std::filesystem::path WriteSaveTextIn(const std::filesystem::path& user, const std::string& text,
                                             std::string& image) {
  image = text + std::string(307200 - 4 - text.size(), '\0');
  for (int i = 0; i < 4; ++i) image += static_cast<char>((text.size() >> (8 * i)) & 0xFF);
  const std::filesystem::path remote = user / "zarns/users/76561197960265729/remote";
  std::filesystem::create_directories(remote);
  std::ofstream(remote / "MainData.dat", std::ios::binary) << image;
  std::ofstream(remote / "version.dat", std::ios::binary) << std::string("\x0A\0\0\0", 4);
  return remote;
}

// The same in the scratch data's user folder.
inline std::filesystem::path WriteSaveText(const zarnstest::ScratchData& data, const std::string& text,
                                           std::string& image) {
  return WriteSaveTextIn(data.User(), text, image);
}

// Writes the file holding strMain as its main data.
inline std::filesystem::path WriteOlderSave(const zarnstest::ScratchData& data, const std::string& strMain,
                                            std::string& image) {
  return WriteSaveText(
      data, "MainFile = { VersionName = \"chickaboom\"; MainData = { " + strMain + " } SlotList = { } }", image);
}

}  // namespace shelltest
