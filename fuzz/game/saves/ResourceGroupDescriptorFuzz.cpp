// A descriptor file read by the resource-group manager from a scratch
// folder: whatever its header, paths, kinds, versions and date windows, the
// read ends, every listed group has its tree, and no kind lists more groups
// than the descriptor has blocks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "game/registry/QebRegisterAllModules.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace {

struct ResourceGroupDescriptorFuzzRoot {
  std::string strFolder;
  IXStorage* pFiles = nullptr;
};

ResourceGroupDescriptorFuzzRoot& ResourceGroupDescriptorFuzzStart() {
  static ResourceGroupDescriptorFuzzRoot s_Root = [] {
    QebRegisterAllModules();
    QebClassManager::Start();
    QebScript::Datum::InitSystem();
    ResourceGroupDescriptorFuzzRoot root;
    root.pFiles = QebGetDefaultFileSystem();
    root.pFiles->AddRef();
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("zarns-rg-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(p);
    root.strFolder = p.string();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("zarns-rg-fuzz-" + std::to_string(static_cast<long>(getpid()))),
                                  ec);
    });
    return root;
  }();
  return s_Root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceGroupDescriptorFuzzRoot& root = ResourceGroupDescriptorFuzzStart();
  // A fresh search path per input, so that aliases a descriptor binds do
  // not pile up from one input to the next.
  XMultiStorage* pSearch = XMultiStorage::Create();
  pSearch->AddRef();
  pSearch->AddStorage(root.pFiles);
  pSearch->AddAlias("bootScripts", root.strFolder.c_str(), nullptr);
  pSearch->AddAlias("currentUGC", root.strFolder.c_str(), nullptr);
  QebSetDefaultFileSystem(pSearch);
  pSearch->Release();
  {
    std::FILE* pFile = std::fopen((root.strFolder + "/Descriptor.txt").c_str(), "wb");
    if (pFile == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, pFile) != size) std::abort();
    std::fclose(pFile);
  }
  const uint32_t uBlocks = [&] {
    QebPtr<QebScript::Datum> p =
        QebScript::Datum::Parse("fuzz", reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    return p ? p->GetChildCount() : 0u;
  }();
  {
    QebPtr<ResourceGroupMan> pMan = new ResourceGroupMan();
    ResourceGroupMan* pInstance = ResourceGroupMan::GetInstance();
    // The window time is fixed so that one input always gives one result.
    pInstance->SetWindowTime(1767225600);
    pInstance->ReadResourceGroupFile("bootScripts:/", "Descriptor.txt");
    pInstance->ReadResourceGroupFile("currentUGC:/", "Descriptor.txt");
    for (uint32_t u = 0; u < kResourceType_Max; ++u) {
      ResourceGroupControllerBase* pController = pInstance->GetController(static_cast<RGM_ResourceTypeEnum>(u));
      if (pController == nullptr) continue;
      if (pController->GetCount() > uBlocks) std::abort();
      for (uint32_t i = 0; i < pController->GetCount(); ++i)
        if (!pController->GetGroup(i)->pDatum) std::abort();
    }
  }
  QebSetDefaultFileSystem(root.pFiles);
  return 0;
}
