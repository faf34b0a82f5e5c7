#include <atomic>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XConfigDb.h"

namespace {

// The table of this program. The task table has a service slot for every
// engine service the game runs, the overlay notices' included.
const QebConfigEntry s_aConfigTable[] = {
    {"DRM.MaxInstances", "6050"},
    {"DRM.MaxHooks", "128"},
    {"MRS.MaxMessages", "128"},
    {"MRS.MaxInterests", "128"},
    {"GRM.MaxBitmaps", "50"},
    {"GRM.MaxMeshes", "1200"},
    {"GRM.MaxCustom", "1500"},
    {"GRM.MaxSpriteSets", "120"},
    {"GRM.MaxParticleSet", "0"},
    {"GRM.MaxText", "500"},
    {"GRM.MaxNulls", "10"},
    {"Core.MessageBufferSize", "16384"},
    {"Core.MaxTasks", "129"},
    {"Core.MaxLogicTasks", "64"},
    {"Core.MaxServiceTasks", "34"},
    {"QEB.QebClass.InstanceIdTag", "0"},
    {"QEB.QebClass.StacktraceTag", "0"},
    {"QEB.LogFile", "1"},
    {"QEB.FileBuffering", "1"},
    {nullptr, nullptr},
};

std::atomic<const QebConfigEntry*> s_pTable{s_aConfigTable};

char s_szModuleName[256] = "";

}  // namespace

const QebConfigEntry* QebConfigGetDefaultTable() { return s_aConfigTable; }

const QebConfigEntry* QebConfigGetTable() { return s_pTable.load(); }

const QebConfigEntry* QebConfigSetTable(const QebConfigEntry* pTable) { return s_pTable.exchange(pTable); }

HRESULT QebConfigGetInt(const char* pszName, int* piValue) {
  const QebConfigEntry* pEntry = QebConfigGetTable();
  if (pEntry == nullptr) return E_FAIL;
  if (pszName == nullptr) {
    QebStricmp(pEntry->pszName != nullptr ? pEntry->pszName : "", pszName);  // reports the null name
    return E_FAIL;
  }
  for (; pEntry->pszName != nullptr; ++pEntry) {
    // QebStricmp reports a null name.
    if (QebStricmp(pEntry->pszName, pszName) != 0) continue;
    const int iValue = pEntry->pszValue != nullptr ? QebAtoi(pEntry->pszValue) : 0;
    if (piValue != nullptr) *piValue = iValue;
    return S_OK;
  }
  return E_FAIL;
}

void QebConfigSetModuleName(const char* pModuleName) {
  if (pModuleName == nullptr) {
    s_szModuleName[0] = '\0';
    return;
  }
  QEB_ASSERT(QebStrlen( pModuleName ) < 256);
  // A longer name is cut so that it never overruns the buffer.
  size_t nLength = QebStrlen(pModuleName);
  if (nLength > sizeof(s_szModuleName) - 1) nLength = sizeof(s_szModuleName) - 1;
  QebMemcpy(s_szModuleName, pModuleName, nLength);
  s_szModuleName[nLength] = '\0';
}

const char* QebConfigGetModuleName() { return s_szModuleName; }
