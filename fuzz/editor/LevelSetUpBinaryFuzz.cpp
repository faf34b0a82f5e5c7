// A downloaded level's binary set-up file (".bms"): any bytes. A file that
// is read gives a user mission; one that is refused leaves the set-up as it
// was.
#include <unistd.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "editor/WE_MSLevelData.h"
#include "fuzz/editor/FuzzEditorSupport.h"

namespace {

// A folder of this process's own for the file, removed at exit.
struct ScratchFolder {
  ScratchFolder()
      : path(std::filesystem::temp_directory_path() / ("zarns-fuzz-bms-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  const std::filesystem::path path;
};

const std::filesystem::path& Folder() {
  static const ScratchFolder s_Folder;
  return s_Folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  editorfuzz::SetUpOnce();
  const std::filesystem::path file = Folder() / "Level.bms";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(uSize));
    editorfuzz::Check(static_cast<bool>(out));
  }
  WE_MSLevelData* pLevel = WE_MSLevelData::GetInstance();
  editorfuzz::Check(pLevel->ResetToDefault());
  // A refused read leaves the very tree it had in place.
  const QebScript::Datum* pBefore = pLevel->GetRootDatum().Get();
  if (!pLevel->LoadFromFile(QString::fromStdString(file.string()))) {
    editorfuzz::Check(pLevel->GetRootDatum().Get() == pBefore);
    return 0;
  }
  const QebScript::Datum* pFlag = pLevel->GetRootDatum()->Find("m_Match.IsUserMission.Value");
  editorfuzz::Check(pFlag != nullptr && pFlag->GetValueText() != nullptr &&
                    std::string(pFlag->GetValueText()) == "true");
  return 0;
}
