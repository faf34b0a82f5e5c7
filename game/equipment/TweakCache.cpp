#include "game/equipment/TweakCache.h"

#include <functional>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XBptree.h"

namespace TweakCacheMaps {

using QebScript::Datum;

// Trees are ordered by address.
struct DatumLess {
  bool operator()(const QebPtr<Datum>& a, const QebPtr<Datum>& b) const {
    return std::less<const Datum*>()(a.Get(), b.Get());
  }
};
using D2hMap = XBptree<QebPtr<Datum>, uint32_t, 8, DatumLess>;
using H2dMap = XBptree<uint32_t, QebPtr<Datum>, 8>;

// Made at the first initialisation and never destroyed: the boot's load is
// never unloaded, and trees released by exit-time destructors would reach a
// data system that is already gone.
D2hMap* g_pD2h = nullptr;
H2dMap* g_pH2d = nullptr;
bool g_Initialised = false;
uint32_t g_uLastHash = 0;

// The maps hold references; the trees are never changed through them.
QebPtr<Datum> Hold(const Datum* pTree) { return QebPtr<Datum>(const_cast<Datum*>(pTree)); }

bool CheckInitialised(int32_t iLine) {
  if (g_Initialised) return true;
  QebAssertFailed("TweakCache", iLine, "g_Initialised");
  return false;
}

HRESULT AsHresult(int32_t iResult) { return iResult == 0 ? S_OK : E_FAIL; }

}  // namespace TweakCacheMaps

namespace TweakCache {

using namespace TweakCacheMaps;

void Initialise() {
  if (g_Initialised)
    QebAssertFailed("TweakCache", __LINE__, "g_Initialised == false && \"only init from EquipData\"");
  g_Initialised = true;
  g_uLastHash = 0;
  if (g_pD2h == nullptr) g_pD2h = new D2hMap;
  if (g_pH2d == nullptr) g_pH2d = new H2dMap;
  g_pD2h->Clear();
  g_pH2d->Clear();
  g_pH2d->Insert(0, QebPtr<Datum>());
  g_pD2h->Insert(QebPtr<Datum>(), 0);
}

void Shutdown() {
  if (g_pD2h != nullptr) g_pD2h->Clear();
  if (g_pH2d != nullptr) g_pH2d->Clear();
  g_Initialised = false;
}

bool IsInitialised() { return g_Initialised; }

HRESULT Register(const QebScript::Datum* pTree) {
  if (!CheckInitialised(__LINE__)) return E_FAIL;
  const uint32_t uHash = ++g_uLastHash;
  g_pD2h->Insert(Hold(pTree), uHash);
  return AsHresult(g_pH2d->Insert(uHash, Hold(pTree)));
}

HRESULT Unregister(const QebScript::Datum* pTree) {
  if (!CheckInitialised(__LINE__)) return E_FAIL;
  uint32_t uHash = 0;
  const D2hMap::Result r = g_pD2h->Remove(Hold(pTree), uHash);
  if (r != D2hMap::kResult_Success) return AsHresult(r);
  QebPtr<Datum> pRemoved;
  return AsHresult(g_pH2d->Remove(uHash, pRemoved));
}

uint32_t GetHash(const QebScript::Datum* pTree) {
  if (!CheckInitialised(__LINE__)) return 0;
  uint32_t uHash = 0;
  const D2hMap::Result Result = g_pD2h->Find(Hold(pTree), uHash);
  if (Result != D2hMap::kResult_Success) {
    QebAssertFailed("TweakCache", __LINE__, "Result == D2hMap::kResult_Success");
    return 0;
  }
  return uHash;
}

const QebScript::Datum* GetDatum(uint32_t uHash) {
  if (!CheckInitialised(__LINE__)) return nullptr;
  // Read in place: the map keeps its own reference, and a copy would take
  // and drop one under the data system's lock.
  const QebPtr<Datum>* pTree = g_pH2d->Lookup(uHash);
  if (pTree == nullptr) {
    QebAssertFailed("TweakCache", __LINE__, "Result == H2dMap::kResult_Success");
    return nullptr;
  }
  return pTree->Get();
}

}  // namespace TweakCache
