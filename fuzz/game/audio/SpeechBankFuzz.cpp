// The speech banks file ("Scripts/Speech.txt") as the boot reads it, then
// asked for every bank it lists as the sound manager asks when a creature
// speaks: each bank it holds names its sound group and bank, and a bank it
// does not hold falls back without a crash, whatever kinds the file's
// values are.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "game/audio/SoundResourceMan.h"
#include "game/registry/QebRegisterAllModules.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace {

// Set up once and kept for the whole process: every input writes its file into the same folder and
// asks the same sound manager.
struct SpeechBankFuzzRoot {
  std::string strFolder;
  IXStorage* pFiles = nullptr;
  SoundResourceMan* pSounds = nullptr;
};

// The static's initialiser runs on the first call only, so modules are registered and the class
// manager started once, before any other engine object is made. Later calls just return the same
// root.
SpeechBankFuzzRoot& SpeechBankFuzzStart() {
  static SpeechBankFuzzRoot s_Root = [] {
    QebRegisterAllModules();
    QebClassManager::Start();
    QebScript::Datum::InitSystem();
    SpeechBankFuzzRoot root;
    // Taken before any input replaces the default file system. The extra reference is never given
    // back, so the pointer stays good for every later input.
    root.pFiles = QebGetDefaultFileSystem();
    root.pFiles->AddRef();
    // The process id keeps fuzz jobs running side by side from overwriting each other's
    // Speech.txt.
    const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                    ("zarns-speech-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(p / "Scripts");
    root.strFolder = p.string();
    root.pSounds = new SoundResourceMan();
    // atexit takes a plain function pointer, so the lambda can capture nothing and builds the path
    // again. The error_code overload reports a failed removal instead of throwing during exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("zarns-speech-fuzz-" + std::to_string(static_cast<long>(getpid()))),
                                  ec);
    });
    return root;
  }();
  return s_Root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SpeechBankFuzzRoot& root = SpeechBankFuzzStart();
  XMultiStorage* pSearch = XMultiStorage::Create();
  pSearch->AddRef();
  pSearch->AddStorage(root.pFiles);
  pSearch->AddAlias("bootScripts", root.strFolder.c_str(), nullptr);
  QebSetDefaultFileSystem(pSearch);
  pSearch->Release();
  {
    // "wb" empties the file first, so no tail of a longer earlier input survives; an empty input
    // leaves an empty file.
    std::FILE* pFile = std::fopen((root.strFolder + "/Scripts/Speech.txt").c_str(), "wb");
    if (pFile == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, pFile) != size) std::abort();
    // Closing flushes the buffered bytes, which must be on disk before the group manager reads the
    // file below.
    std::fclose(pFile);
  }
  {
    QebPtr<ResourceGroupMan> pMan = new ResourceGroupMan();
    ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
    // The same time for every input, so a saved input does not depend on the clock when it is run
    // again.
    pGroups->SetWindowTime(1767225600);
    pGroups->ReadResourceGroupFile("bootScripts:/Scripts/", "Speech.txt");
    RGSpeech* pSpeech = RGSpeech::GetController();
    // Without a speech controller the loop is skipped and only the lookup of the unknown bank
    // runs.
    const uint32_t uCount = pSpeech != nullptr ? pSpeech->GetCount() : 0u;
    for (uint32_t i = 0; i < uCount; ++i) {
      const ResourceGroup* pGroup = pSpeech->GetGroup(i);
      if (pGroup == nullptr || !pGroup->pDatum) std::abort();
      const QebScript::Token name = pGroup->pDatum->GetName();
      // A token's text may be null, which std::string must not be given; such a bank is asked for
      // by an empty name.
      const std::string strName = name.GetText() != nullptr ? std::string(name.GetText(), name.GetLength()) : "";
      const std::string strGroup = root.pSounds->GetSpeechBankGroup(strName.c_str(), false);
      const std::string strRadio = root.pSounds->GetSpeechBankGroup(strName.c_str(), true);
      // A bank found names "<sound group>/<bank>", possibly with empty parts.
      if ((!strGroup.empty() && strGroup.find('/') == std::string::npos) ||
          (!strRadio.empty() && strRadio.find('/') == std::string::npos))
        std::abort();
      (void)root.pSounds->GetSpeechBankFile(strName.c_str());
      (void)root.pSounds->GetSpeechSoundGroup(strName.c_str());
    }
    (void)root.pSounds->GetSpeechBankGroup("NoSuchBank", false);
  }
  // The next input wraps the plain file system again, not this input's search storage.
  QebSetDefaultFileSystem(root.pFiles);
  return 0;
}
