// The matron's configuration merge over generated script data: the input is
// split at NUL bytes into the bodies of the applet, matron and switch files
// (the keys that link the files are added around them). Whatever the text,
// the matron either opens or ends with a failure, never crashes or hangs;
// an open configuration holds no section of a listed switch and at
// most one "dialogs" block.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

using namespace QebPlatform;

const std::filesystem::path& MatronFuzzDir() {
  static const std::filesystem::path s_Dir = [] {
    QebScript::Datum::InitSystem();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qeb_matron_fuzz_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return s_Dir;
}

bool MatronFuzzHasSwitchSection(const QebScript::Datum* pNode) {
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pNode->GetChild(i);
    const char* pszName = pChild->GetNameText();
    if (QebStricmp(pszName, "__switch_Mswin__") == 0 || QebStricmp(pszName, "__switch_Xb360__") == 0 ||
        MatronFuzzHasSwitchSection(pChild))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::filesystem::path& dir = MatronFuzzDir();
  std::string pieces[3];
  uint32_t uPiece = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && uPiece < 2)
      ++uPiece;
    else
      pieces[uPiece] += static_cast<char>(data[i]);
  }
  const std::string strMatron = (dir / "Matron.txt").string();
  const std::string strSwitch = (dir / "Switch.txt").string();
  std::ofstream(dir / "AppletConfig.txt") << "Applet = {\n matron_config = \"" << strMatron << "\";\n" << pieces[0] << "\n}\n";
  std::ofstream(strMatron) << "Matron = {\n switch_vector = { __switch_Mswin__; __switch_Xb360__; }\n"
                           << " target_vector = { }\n switch_config = \"" << strSwitch << "\";\n"
                           << pieces[1] << "\n}\n";
  std::ofstream(strSwitch) << "Switch = {\n" << pieces[2] << "\n}\n";

  Matron matron;
  matron.Create((dir / "AppletConfig.txt").string().c_str());
  matron.Update();
  matron.Update();
  const Result result = matron.GetResult();
  if (result == kResult_Running) {
    const QebScript::Datum* pConfig = matron.GetImpl()->GetConfig();
    if (MatronFuzzHasSwitchSection(pConfig)) std::abort();
    uint32_t uDialogs = 0;
    for (uint32_t i = 0; i < pConfig->GetChildCount(); ++i)
      uDialogs += QebStricmp(pConfig->GetChild(i)->GetNameText(), "dialogs") == 0;
    if (uDialogs > 1) std::abort();
  } else if (result != kResult_Failure && result != kResult_Pending) {
    std::abort();
  }
  matron.Stop();
  for (int i = 0; i < 100000; ++i) {
    matron.Update();
    const Result now = matron.GetResult();
    if (now == kResult_Success || now == kResult_Failure) return 0;
    if (now != kResult_Pending && now != kResult_Running) std::abort();
    usleep(100);
  }
  std::abort();  // the matron never ended
}
