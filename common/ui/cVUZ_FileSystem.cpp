/*
 * Creates the single PC file system on first use, maps open modes to stdio strings and holds the
 * process-wide write hook in an atomic.
 */
#include "common/ui/cVUZ_FileSystem.h"

#include <atomic>

#include "common/ui/cVUZ_FileSystem_PC.h"

namespace cVUZ_FileSystemDetail {

bool NoWriteHook(const char*) { return true; }

std::atomic<cVUZ_FileSystem::WriteHook> g_pfnWriteHook{&NoWriteHook};

}  // namespace cVUZ_FileSystemDetail

using namespace cVUZ_FileSystemDetail;

cVUZ_FileSystem* cVUZ_FileSystem::GetInstance() {
  // Never destroyed: files may be closed from other singletons' destructors.
  static cVUZ_FileSystem* s_pInstance = new cVUZ_FileSystem_PC;
  return s_pInstance;
}

const char* cVUZ_FileSystem::GetModeString(int iMode) {
  static const char* const kModes[] = {"rt", "rb", "wt", "wb", "a"};
  // Mode 6 gives null too: it has no stdio stream of its own.
  if (iMode < kModeReadText || iMode > kModeAppend) return nullptr;
  return kModes[iMode - 1];
}

cVUZ_FileSystem::WriteHook cVUZ_FileSystem::SetWriteHook(WriteHook pfnHook) {
  // Null becomes NoWriteHook, so CallWriteHook can call the stored pointer untested.
  return g_pfnWriteHook.exchange(pfnHook ? pfnHook : &NoWriteHook);
}

void cVUZ_FileSystem::CallWriteHook(const char* pszName) { g_pfnWriteHook.load()(pszName); }
