// A gamer's main save file from outside: random bytes through the file
// frame and the main-file reader, as they stand and as the main data of the
// oldest version (so every upgrade step runs on the tree). A refused file
// leaves the gamer's data as it was; an accepted one is written and read
// back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace {

constexpr uint64_t kFuzzGamer = 1;
constexpr uint64_t kFuzzEcho = 2;

void SaveMainFileFuzzStart() {
  static const bool s_bStarted = [] {
    QebScript::Datum::InitSystem();
    // Reports (step D's, missing nodes) go on by design; stay quiet.
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    QebPtr<QebScript::Datum> tmpl(new QebScript::Datum());
    tmpl->SetName("InitSave");
    tmpl->Insert("ClipData", "");
    tmpl->Insert("MainData", "")->Insert("MusicVolume", "1");
    SaveGame::SetTemplate(tmpl.Get());
    return true;
  }();
  (void)s_bStarted;
}

void SaveMainFileFuzzCheck(const uint8_t* pText, uint32_t uText) {
  const std::string strBefore = SaveData::WriteGamer(kFuzzGamer).c_str();
  if (SaveData::ReadMainFile(kFuzzGamer, pText, uText) < 0) {
    if (strBefore != SaveData::WriteGamer(kFuzzGamer).c_str()) std::abort();  // touched on failure
    return;
  }
  std::vector<uint8_t> bytes;
  if (SaveData::WriteMainFile(kFuzzGamer, bytes) < 0) std::abort();
  if (SaveData::ReadMainFile(kFuzzEcho, bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) std::abort();
  if (SaveData::WriteMainData(kFuzzEcho) != SaveData::WriteMainData(kFuzzGamer)) std::abort();
  if (SaveData::IsChanged(kFuzzEcho)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  SaveMainFileFuzzStart();
  SaveGame::Initialise();
  SaveGame::AddGamer(kFuzzGamer);
  SaveGame::AddGamer(kFuzzEcho);
  const uint8_t uMode = data[0] % 3;
  const uint8_t* pBody = data + 1;
  const size_t uBody = size - 1;
  if (uMode == 0) {
    // A whole file: the frame first.
    const uint8_t* pText = nullptr;
    uint32_t uText = 0;
    if (SaveGameMan::ReadFileImage(pBody, uBody, pText, uText)) SaveMainFileFuzzCheck(pText, uText);
  } else if (uMode == 1) {
    SaveMainFileFuzzCheck(pBody, static_cast<uint32_t>(uBody));
  } else {
    const std::string text = "MainFile = { VersionName = \"tubulidentata\"; MainData = { " +
                             std::string(reinterpret_cast<const char*>(pBody), uBody) + " } SlotList = { } }";
    SaveMainFileFuzzCheck(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
  }
  SaveGame::Shutdown();
  return 0;
}
