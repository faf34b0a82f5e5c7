/*
 * Mounts a folder by swapping the default file system, once, for a multi storage that wraps the
 * original, then pointing its scripts alias at the folder on each call. The original stays in a
 * static pointer, whose null value marks the first call. Writing a test's files is independent of
 * the mount.
 */
#include "EquipTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"

namespace equiptest {

namespace {
IXStorage* g_pEquipTestFiles = nullptr;
}  // namespace

// QEB_SOURCE_DIR's, else (in a benchmark program) the tree the build knows.
std::string DataFolder() { return test_support::SourceDataFolder(); }

void MountScripts(const std::string& folder) {
  if (g_pEquipTestFiles == nullptr) {
    g_pEquipTestFiles = QebGetDefaultFileSystem();
    g_pEquipTestFiles->AddRef();
    XMultiStorage* pRoot = XMultiStorage::Create();
    pRoot->AddRef();
    pRoot->AddStorage(g_pEquipTestFiles);
    QebSetDefaultFileSystem(pRoot);
    pRoot->Release();
  }
  IXStorage* pRoot = QebGetDefaultFileSystem();
  // The old alias goes first, so a later mount replaces the folder.
  pRoot->RemoveAlias("scripts");
  pRoot->AddAlias("scripts", folder.empty() ? DataFolder().c_str() : folder.c_str(), g_pEquipTestFiles);
}

void WriteFile(const std::string& folder, const std::string& rel, const std::string& text) {
  const std::filesystem::path p = std::filesystem::path(folder) / rel;
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps line ends as given.
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace equiptest
