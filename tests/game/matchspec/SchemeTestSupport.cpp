/*
 * Redirects the "scripts:" alias so that scheme code reads either the source tree's data or a
 * test's own folder. The default file system is wrapped once in a multi storage, and later calls
 * only swap the alias on it.
 */
#include "SchemeTestSupport.h"

#include <filesystem>
#include <fstream>

#include "MatchSpecTestSupport.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace matchspec_test {

namespace {
IXStorage* g_pFiles = nullptr;
}  // namespace

void MountDataFolder() {
  static bool s_bMounted = false;
  if (s_bMounted) return;
  s_bMounted = true;
  IXStorage* pFiles = QebGetDefaultFileSystem();
  g_pFiles = pFiles;
  // Keeps the plain file system alive after the multi storage has become the default, since
  // MountScriptsAt needs it for every new alias.
  pFiles->AddRef();
  XMultiStorage* pRoot = XMultiStorage::Create();
  pRoot->AddRef();
  pRoot->AddStorage(pFiles);
  pRoot->AddAlias("scripts", DataFolder().c_str(), pFiles);
  QebSetDefaultFileSystem(pRoot);
  pRoot->Release();
}

void MountScriptsAt(const std::string& folder) {
  MountDataFolder();
  IXStorage* pRoot = QebGetDefaultFileSystem();
  pRoot->RemoveAlias("scripts");
  pRoot->AddAlias("scripts", folder.empty() ? DataFolder().c_str() : folder.c_str(), g_pFiles);
}

std::string MakeTempFolder(const char* pszName) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / ("zarns-matchspec-" + std::string(pszName));
  // Clears what an earlier run left behind under the same fixed name.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Binary mode keeps the "\r\n" in the text exactly as given.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void LoadValueMaps() {
  MountDataFolder();
  SchemeValueMapping::Shutdown();
  SchemeValueMapping::Initialise();
}

}  // namespace matchspec_test
