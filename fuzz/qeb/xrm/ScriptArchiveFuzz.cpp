// The enciphered script archive ("scripts.rpg") as the game mounts it: the
// input is the archive's plain bytes, enciphered with a key into a scratch
// file, read back whole through the enciphered-file reader, and opened as
// a zip archive whose entries are listed and read. The reader gives back
// exactly the plain bytes; a refused archive hands nothing out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/ScratchFile.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStorageEnum.h"
#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/IXCryptSymKey.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "qeb/xnet/XCryptSymKeyFile.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipManager.h"

namespace {

const std::string& ScratchFile() {
  static const std::string s_strPath = fuzzsupport::ScratchFile("scripts.rpg");
  return s_strPath;
}

void ScriptArchiveCheck(bool bCondition, const char* pszWhat) {
  if (bCondition) return;
  std::fprintf(stderr, "script archive: %s\n", pszWhat);
  std::abort();
}

// Bounds what one input can make the inflater do.
constexpr uint64_t kScriptReadBudget = 16ull << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static const uint8_t kKey[32] = {'f', 'u', 'z', 'z', '-', 'k', 'e', 'y'};
  // The key's class, as the game's module registration makes it.
  static const bool s_bRegistered = [] {
    Qebmo::GetInstance()->RegisterClass(&XCryptSymKey::c_class);
    return true;
  }();
  (void)s_bRegistered;
  {
    XCryptSymKeyFile file;
    ScriptArchiveCheck(file.Open(ScratchFile().c_str(), kOpen_Write, kKey) == 0, "the scratch file opens");
    uint32_t uWritten = 0;
    ScriptArchiveCheck(file.Write(data, static_cast<uint32_t>(size), &uWritten) == 0 && uWritten == size,
                       "the bytes are written enciphered");
    file.Close();
  }
  IXMemoryMappedStream* pPlainRaw = nullptr;
  ScriptArchiveCheck(SUCCEEDED(QebReadCryptFile(ScratchFile().c_str(), kKey, &pPlainRaw)) && pPlainRaw,
                     "the enciphered file reads back");
  QebPtr<IXMemoryMappedStream> plain;
  plain.Attach(pPlainRaw);
  XStreamBuffer buffer{};
  XStreamStats stats{};
  ScriptArchiveCheck(SUCCEEDED(plain->Stat(&stats)) && stats.uSize == size, "the plain bytes keep their size");
  if (size > 0) {
    ScriptArchiveCheck(SUCCEEDED(plain->GetBuffer(&buffer)) && buffer.pData != nullptr, "the plain bytes are mapped");
    ScriptArchiveCheck(std::memcmp(buffer.pData, data, size) == 0, "the plain bytes are the input");
  }
  QebPtr<IXStorage> archive;
  if (FAILED(XZipManager::GetInstance()->OpenArchive(plain.Get(), archive.GetAddressOf()))) {
    ScriptArchiveCheck(!archive, "a refused archive hands nothing out");
    return 0;
  }
  QebPtr<IXStorageEnum> entries;
  ScriptArchiveCheck(SUCCEEDED(archive->EnumElements(entries.GetAddressOf())) && entries, "an archive lists");
  uint64_t uBudget = kScriptReadBudget;
  static uint8_t s_aBuffer[8192];
  for (;;) {
    XStreamStats listed[8];
    uint32_t uFetched = 0;
    if (FAILED(entries->Next(listed, 8, &uFetched)) || uFetched == 0) break;
    for (uint32_t i = 0; i < uFetched && uBudget > 0; ++i) {
      QebPtr<IXStream> entry;
      if (!listed[i].pszName || FAILED(archive->OpenStream(listed[i].pszName, kOpen_Read, entry.GetAddressOf())))
        continue;
      while (uBudget > 0) {
        uint32_t uRead = 0;
        const HRESULT hr = entry->Read(s_aBuffer, sizeof(s_aBuffer), &uRead);
        ScriptArchiveCheck(uRead <= sizeof(s_aBuffer), "a read stays in its buffer");
        uBudget = uBudget > uRead ? uBudget - uRead : 0;
        if (hr != S_OK || uRead == 0) break;
      }
    }
  }
  return 0;
}
