// Packing an asset archive with names and contents from outside (a title,
// a description, an archive name, a file list): whatever the names, no
// file is made or removed outside the workspace folder, a refused pack
// says why, and a pack that succeeds holds the file's entry and the script.
// The file's bytes are offered as a baked world, a binary set-up and a text
// set-up ("Input.ms", converted to its binary form as it is packed).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/WE_UGCManager.h"
#include "fuzz/editor/FuzzEditorSupport.h"

namespace {

namespace fs = std::filesystem;

// Splits the input at zero bytes into at most n parts.
std::vector<std::string> Parts(const uint8_t* pData, size_t uSize, size_t n) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < uSize; ++i) {
    if (pData[i] == 0 && parts.size() < n) {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(pData[i]);
    }
  }
  parts.resize(n);
  return parts;
}

size_t CountFiles(const fs::path& folder) {
  std::error_code ec;
  size_t n = 0;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

struct Workspace {
  fs::path root;
  fs::path workspace;
  WE_UGCManager* pManager = nullptr;
};

Workspace& SetUp() {
  static Workspace c_Workspace = [] {
    editorfuzz::SetUpOnce();
    Workspace w;
    w.root = fs::temp_directory_path() / ("fuzz_workshop_asset_" + std::to_string(::getpid()));
    fs::remove_all(w.root);
    setenv("XDG_DATA_HOME", w.root.c_str(), 1);
    w.pManager = new WE_UGCManager();
    w.pManager->Initialise();
    w.workspace = WE_UGCManager::WorkspaceHostFolder();
    // A neighbour folder that nothing may touch.
    fs::create_directories(w.root / "zarns" / "Neighbour");
    std::ofstream(w.root / "zarns" / "Neighbour" / "Keep.bkw") << "keep";
    return w;
  }();
  return c_Workspace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  Workspace& w = SetUp();
  const std::vector<std::string> parts = Parts(pData, uSize, 5);
  const std::string& assetName = parts[0];
  const std::string& fileName = parts[1];
  // The file's bytes lie under a plain name; the list names it as given.
  std::ofstream(fs::path(w.workspace) / "Input.bkw", std::ios::binary) << parts[4];
  std::ofstream(fs::path(w.workspace) / "Input.bms", std::ios::binary) << parts[4];
  std::ofstream(fs::path(w.workspace) / "Input.ms", std::ios::binary) << parts[4];
  const size_t uOutside = CountFiles(w.root) - CountFiles(w.workspace);
  const bool bPacked = w.pManager->CreateAsset(assetName, parts[2], parts[3], WE_UGCManager::kKind_Level,
                                               {std::string(WE_UGCManager::kWorkspaceRoot) + fileName},
                                               WE_UGCManager::kWorkspaceRoot);
  editorfuzz::Check(CountFiles(w.root) - CountFiles(w.workspace) == uOutside);
  editorfuzz::Check(fs::exists(w.root / "zarns" / "Neighbour" / "Keep.bkw"));
  editorfuzz::Check(bPacked == w.pManager->GetLastError().empty());
  if (bPacked) {
    editorfuzz::Check(fs::exists(fs::path(w.workspace) / assetName));
    editorfuzz::Check(w.pManager->GetLastEntryName().find('/') == std::string::npos);
    // A text set-up goes into the archive in its binary form only.
    const std::string& entry = w.pManager->GetLastEntryName();
    if (fileName.size() > 3 && fileName.compare(fileName.size() - 3, 3, ".ms") == 0)
      editorfuzz::Check(entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".bms") == 0);
  }
  // The workspace back to its inputs.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(w.workspace, ec)) {
    const std::string name = entry.path().filename().string();
    if (name != "Input.bkw" && name != "Input.bms" && name != "Input.ms") fs::remove_all(entry.path(), ec);
  }
  return 0;
}
