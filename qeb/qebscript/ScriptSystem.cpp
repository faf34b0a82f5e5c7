#include "qeb/qebscript/ScriptSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "qeb/qebscript/ArenaInst.h"
#include "qeb/qebscript/Chunk.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/qebscript/Stack.h"
#include "qeb/qebscript/Store.h"
#include "qeb/qebscript/Vmach.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTigerHash.h"

namespace QebScript {

namespace {

// Each fibre runs at most this many instructions per logic tick outside
// atomic sections.
constexpr uint32_t kTickBudget = 1000;
// Most fibres a saved state may hold.
constexpr uint32_t kMaxStateFibres = 1u << 16;
constexpr uint32_t kDigestSize = 24;

HRESULT OpenWithStorage(const char* pszPath, StreamReader& reader) { return reader.Open(pszPath); }

struct System {
  uint32_t g_Refs = 0;
  ArenaInst* g_Arena = nullptr;
  Store* g_Store = nullptr;
  std::vector<Chunk*> g_ChunkArray;
  uint32_t g_LastFibre = 0;
  uint32_t g_FibreIdent = 0;
  std::vector<Vmach*> g_VmachArray;
  uint8_t g_Reload = 0;
  ChunkOpener pfnOpener = &OpenWithStorage;
};

System& Sys() {
  static System s;
  return s;
}

// The operations that change the tables refuse while a fibre runs: the
// running fibre's chunk and Vmach must stay where they are.
bool OutsideRun() {
  QEB_ASSERT(Sys().g_FibreIdent == 0);
  return Sys().g_FibreIdent == 0;
}

int64_t ChunkIndexOf(const char* pszName) {
  auto& chunks = Sys().g_ChunkArray;
  for (size_t i = 0; i < chunks.size(); ++i)
    if (std::strcmp(chunks[i]->GetName().c_str(), pszName) == 0) return int64_t(i);
  return -1;
}

int64_t VmachIndexOf(uint32_t uFibre) {
  if (uFibre == 0) return -1;
  auto& vms = Sys().g_VmachArray;
  for (size_t i = 0; i < vms.size(); ++i)
    if (vms[i]->m_Fibre == uFibre) return int64_t(i);
  return -1;
}

// Takes chunk i out of the table: the last chunk moves into its slot and its
// fibres follow it.
void RemoveChunkAt(size_t i) {
  auto& chunks = Sys().g_ChunkArray;
  const size_t last = chunks.size() - 1;
  if (i != last) {
    chunks[i] = chunks[last];
    for (Vmach* vm : Sys().g_VmachArray)
      if (vm->m_ChunkIndex == last) vm->m_ChunkIndex = uint32_t(i);
  }
  chunks.pop_back();
}

// Resolves every chunk's imports again after a chunk went: an import of a
// key that went with it becomes uninitialised instead of referring to freed
// memory (a chunk that imports without depending, or one loaded while the
// chunk it depends on failed to load).
void RelinkAll() {
  for (Chunk* c : Sys().g_ChunkArray) c->RelinkImports();
}

// Marks fibre i and every fibre it started (directly or not) dead; the
// running fibre among them stops after its current instruction.
void KillIndex(size_t nIndex) {
  auto& vms = Sys().g_VmachArray;
  QEB_ASSERT(nIndex < vms.size());
  if (nIndex >= vms.size()) return;
  std::vector<size_t> work{nIndex};
  while (!work.empty()) {
    const size_t j = work.back();
    work.pop_back();
    const uint32_t id = vms[j]->m_Fibre;
    if (id == 0) continue;
    if (id == Sys().g_FibreIdent) vms[j]->Stop();
    vms[j]->m_Fibre = 0;
    for (size_t k = 0; k < vms.size(); ++k)
      if (vms[k]->m_Fibre != 0 && vms[k]->m_Parent == id) work.push_back(k);
  }
}

// Destroys the dead fibres, keeping the order of the others.
void Compact() {
  QEB_ASSERT(Sys().g_FibreIdent == 0);
  if (Sys().g_FibreIdent != 0) return;
  auto& vms = Sys().g_VmachArray;
  size_t out = 0;
  for (size_t i = 0; i < vms.size(); ++i) {
    if (vms[i]->m_Fibre == 0) delete vms[i];
    else vms[out++] = vms[i];
  }
  vms.resize(out);
}

void DestroyFibres(std::vector<Vmach*>& vms) {
  for (Vmach* vm : vms) delete vm;
  vms.clear();
}

void ChunkDigest(uint8_t out[kDigestSize]) {
  XTigerHash hash;
  for (Chunk* c : Sys().g_ChunkArray) hash.Update(c->GetName().c_str(), c->GetName().GetLength());
  std::memcpy(out, hash.Finalise(), kDigestSize);
}

HRESULT OpenChunkFile(const char* pszName, StreamReader& reader) {
  XString path;
  path.Format("%s.lef", pszName);
  HRESULT hr = Sys().pfnOpener ? Sys().pfnOpener(path.c_str(), reader) : E_FAIL;
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Load : *** FAILURE ***\n\t...couldn't open script file '%s'\n",
                  path.c_str());
    return E_FAIL;
  }
  return hr;
}

// Reads every loaded chunk again from its file (a fibre stopped at a recode
// point). The new chunks take the old ones' places, names, load counts and
// exported values; imports are resolved again once all are in.
HRESULT ReloadChunks() {
  auto& chunks = Sys().g_ChunkArray;
  std::vector<Chunk*> retired;
  HRESULT result = S_OK;
  const size_t n = chunks.size();
  for (size_t i = 0; i < n && i < chunks.size(); ++i) {
    Chunk* pOld = chunks[i];
    StreamReader reader;
    if (FAILED(OpenChunkFile(pOld->GetName().c_str(), reader))) {
      result = E_FAIL;
      break;
    }
    auto* pNew = new Chunk(Sys().g_Arena);
    pNew->SetName(pOld->GetName().c_str());
    pNew->m_LoadCount = pOld->m_LoadCount;
    // The exports of the old chunk keep their values in the new one.
    std::vector<std::pair<NameKey, Value>> exported;
    for (uint32_t e = 0; e < pOld->GetExportCount(); ++e) exported.emplace_back(pOld->GetExportKey(e), pOld->GetGlobal(e));
    pOld->RemoveExports();
    chunks[i] = pNew;
    retired.push_back(pOld);
    if (FAILED(pNew->Load(reader))) {
      Spool::Report(kSpool_Continuation, "\t...from script '%s'\n", pNew->GetName().c_str());
      result = E_FAIL;
      break;
    }
    for (uint32_t e = 0; e < pNew->GetExportCount(); ++e)
      for (auto& kv : exported)
        if (kv.first == pNew->GetExportKey(e)) pNew->GetGlobal(e) = kv.second;
  }
  for (Chunk* pOld : retired) delete pOld;
  for (Chunk* c : chunks) c->RelinkImports();
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------

HRESULT Initialise(StoreFunc pfnSetup1, StoreFunc pfnSetup2) {
  System& s = Sys();
  QEB_ASSERT(s.g_FibreIdent == 0);
  HRESULT hr = S_OK;
  if (s.g_Refs == 0) {
    Spool::Start();
    Datum::InitSystem();
    s.g_Store = new Store();
    s.g_Arena = new ArenaInst(s.g_Store);
    if (pfnSetup1) hr = pfnSetup1(*s.g_Store);
    if (SUCCEEDED(hr) && pfnSetup2) hr = pfnSetup2(*s.g_Store);
    if (FAILED(hr)) {
      // Nothing stays half started.
      delete s.g_Arena;
      delete s.g_Store;
      s.g_Arena = nullptr;
      s.g_Store = nullptr;
      Datum::ShutdownSystem();
      Spool::Stop();
      return hr;
    }
    s.g_ChunkArray.clear();
    s.g_VmachArray.clear();
    s.g_LastFibre = 0;
    s.g_FibreIdent = 0;
    s.g_Reload = 0;
  }
  ++s.g_Refs;
  return hr;
}

HRESULT Shutdown(StoreFunc pfnTeardown1, StoreFunc pfnTeardown2) {
  System& s = Sys();
  if (!OutsideRun()) return E_FAIL;
  if (s.g_Refs == 0) return S_OK;
  if (--s.g_Refs != 0) return S_OK;
  while (!s.g_ChunkArray.empty()) {
    if (FAILED(Free(s.g_ChunkArray.front()->GetName().c_str()))) {
      // Cannot happen for a name of the table; never loop on it.
      Chunk* c = s.g_ChunkArray.front();
      RemoveChunkAt(0);
      delete c;
    }
  }
  DestroyFibres(s.g_VmachArray);
  std::vector<Chunk*>().swap(s.g_ChunkArray);
  std::vector<Vmach*>().swap(s.g_VmachArray);
  if (pfnTeardown2) pfnTeardown2(*s.g_Store);
  if (pfnTeardown1) pfnTeardown1(*s.g_Store);
  delete s.g_Store;
  delete s.g_Arena;
  s.g_Store = nullptr;
  s.g_Arena = nullptr;
  Datum::ShutdownSystem();
  Spool::Stop();
  return S_OK;
}

// ---------------------------------------------------------------------------
// Chunks
// ---------------------------------------------------------------------------

HRESULT Load(const char* pszName) {
  QEB_ASSERT(Sys().g_Refs != 0);
  if (Sys().g_Refs == 0 || !pszName) return E_FAIL;
  if (ChunkIndexOf(pszName) >= 0) {
    if (!OutsideRun()) return E_FAIL;
    ++Sys().g_ChunkArray[size_t(ChunkIndexOf(pszName))]->m_LoadCount;
    return S_OK;
  }
  StreamReader reader;
  if (FAILED(OpenChunkFile(pszName, reader))) return E_FAIL;
  return Load(pszName, reader);
}

HRESULT Load(const char* pszName, StreamReader& reader) {
  System& s = Sys();
  QEB_ASSERT(s.g_Refs != 0);
  if (s.g_Refs == 0 || !pszName) return E_FAIL;
  if (!OutsideRun()) return E_FAIL;
  int64_t i = ChunkIndexOf(pszName);
  if (i >= 0) {
    ++s.g_ChunkArray[size_t(i)]->m_LoadCount;
    return S_OK;
  }
  auto* pChunk = new Chunk(s.g_Arena);
  pChunk->SetName(pszName);
  pChunk->m_LoadCount = 1;
  s.g_ChunkArray.push_back(pChunk);
  HRESULT hr = pChunk->Load(reader);
  if (FAILED(hr)) {
    // Its dependencies may have moved it in the table.
    auto& chunks = s.g_ChunkArray;
    auto it = std::find(chunks.begin(), chunks.end(), pChunk);
    if (it != chunks.end()) RemoveChunkAt(size_t(it - chunks.begin()));
    Spool::Report(kSpool_Continuation, "\t...from script '%s'\n", pszName);
    delete pChunk;
    RelinkAll();
    return E_FAIL;
  }
  return hr;
}

HRESULT Free(const char* pszName) {
  System& s = Sys();
  QEB_ASSERT(s.g_Refs != 0);
  if (s.g_Refs == 0 || !pszName) return E_FAIL;
  if (!OutsideRun()) return E_FAIL;
  int64_t i = ChunkIndexOf(pszName);
  if (i < 0) {
    Spool::Report(kSpool_Failure, "QebScript::Free : *** FAILURE ***\n\t...the script '%s' has not been loaded\n", pszName);
    return E_FAIL;
  }
  Chunk* pChunk = s.g_ChunkArray[size_t(i)];
  if (--pChunk->m_LoadCount > 0) return S_OK;
  for (size_t j = 0; j < s.g_VmachArray.size(); ++j)
    if (s.g_VmachArray[j]->m_Fibre != 0 && s.g_VmachArray[j]->m_ChunkIndex == uint32_t(i)) KillIndex(j);
  Compact();
  // Out of the table before it goes: releasing its dependencies may free
  // and move other chunks.
  RemoveChunkAt(size_t(i));
  delete pChunk;
  RelinkAll();
  return S_OK;
}

// ---------------------------------------------------------------------------
// Fibres
// ---------------------------------------------------------------------------

HRESULT Exec(const char* pszName, uint32_t* puFibre) {
  System& s = Sys();
  QEB_ASSERT(s.g_Refs != 0);
  if (s.g_Refs == 0 || !pszName) return E_FAIL;
  int64_t i = ChunkIndexOf(pszName);
  if (i < 0) {
    Spool::Report(kSpool_Failure, "QebScript::Exec : *** FAILURE ***\n\t...the script '%s' has not been loaded\n", pszName);
    return E_FAIL;
  }
  uint32_t id = s.g_LastFibre + 1;
  while (id == 0 || VmachIndexOf(id) >= 0) ++id;
  s.g_LastFibre = id;
  auto* vm = new Vmach(s.g_Store, s.g_ChunkArray[size_t(i)]);
  vm->m_ChunkIndex = uint32_t(i);
  vm->m_Fibre = id;
  vm->m_Parent = s.g_FibreIdent;
  vm->m_Susps = 0;
  vm->m_Delay = 0.0f;
  s.g_VmachArray.push_back(vm);
  if (puFibre) *puFibre = id;
  return S_OK;
}

HRESULT Kill(uint32_t uFibre) {
  QEB_ASSERT(Sys().g_Refs != 0);
  int64_t i = VmachIndexOf(uFibre);
  if (i < 0) return E_FAIL;
  KillIndex(size_t(i));
  if (Sys().g_FibreIdent == 0) Compact();
  return S_OK;
}

bool IsAlive(uint32_t uFibre) {
  QEB_ASSERT(Sys().g_Refs != 0);
  return VmachIndexOf(uFibre) >= 0;
}

HRESULT Suspend(uint32_t uFibre) {
  QEB_ASSERT(Sys().g_Refs != 0);
  int64_t i = VmachIndexOf(uFibre);
  if (i < 0) return E_FAIL;
  Vmach* vm = Sys().g_VmachArray[size_t(i)];
  ++vm->m_Susps;
  QEB_ASSERT(vm->m_Susps < 16);
  return S_OK;
}

HRESULT Resume(uint32_t uFibre) {
  QEB_ASSERT(Sys().g_Refs != 0);
  int64_t i = VmachIndexOf(uFibre);
  if (i < 0) return E_FAIL;
  Vmach* vm = Sys().g_VmachArray[size_t(i)];
  QEB_ASSERT(vm->m_Susps > 0);
  if (vm->m_Susps == 0) return E_FAIL;
  --vm->m_Susps;
  return S_OK;
}

HRESULT Delay(uint32_t uFibre, float fSeconds) {
  QEB_ASSERT(Sys().g_Refs != 0);
  int64_t i = VmachIndexOf(uFibre);
  if (i < 0) return E_FAIL;
  Vmach* vm = Sys().g_VmachArray[size_t(i)];
  if (fSeconds > vm->m_Delay) vm->m_Delay = fSeconds;
  if (uFibre == Sys().g_FibreIdent) vm->EndRun();
  return S_OK;
}

uint32_t GetFibre() {
  QEB_ASSERT(Sys().g_Refs != 0);
  return Sys().g_FibreIdent;
}

void GetGlobal(Value& out, NameKey key) {
  QEB_ASSERT(Sys().g_Refs != 0);
  if (Sys().g_Store) Sys().g_Store->Get(out, key);
  else out.Clear();
}

HRESULT ExecAsynch(NameKey key) {
  System& s = Sys();
  QEB_ASSERT(s.g_Refs != 0);
  if (s.g_Refs == 0 || !OutsideRun()) return E_FAIL;
  HRESULT result = E_FAIL;
  for (size_t i = 0; i < s.g_VmachArray.size(); ++i) {
    Vmach* vm = s.g_VmachArray[i];
    if (vm->m_Fibre == 0 || vm->m_Susps != 0) continue;
    s.g_FibreIdent = vm->m_Fibre;
    HRESULT hr = vm->ExecAsynch(key);
    s.g_FibreIdent = 0;
    if (FAILED(hr)) Spool::Report(kSpool_Continuation, "\t...from '%s'\n", vm->GetChunk()->GetName().c_str());
    result = hr;
    if (!vm->IsRunning()) vm->m_Fibre = 0;
  }
  Compact();
  return result;
}

HRESULT ExecAsynch(const char* pszName) {
  HRESULT hr = ExecAsynch(NameKey(pszName));
  if (FAILED(hr)) Spool::Report(kSpool_Continuation, "\t...AsynchName '%s'\n", pszName ? pszName : "");
  return hr;
}

void Update(float fDt) {
  System& s = Sys();
  if (s.g_Refs == 0) return;
  if (!OutsideRun()) return;
  s.g_Reload = 0;
  for (size_t i = 0; i < s.g_VmachArray.size(); ++i) {
    Vmach* vm = s.g_VmachArray[i];
    if (vm->m_Fibre == 0) continue;
    // Delays count down also while a fibre is suspended.
    if (vm->m_Delay > fDt) {
      vm->m_Delay -= fDt;
      continue;
    }
    vm->m_Delay = 0.0f;
    if (vm->m_Susps != 0) continue;
    s.g_FibreIdent = vm->m_Fibre;
    HRESULT hr = vm->Exec(kTickBudget);
    s.g_FibreIdent = 0;
    if (FAILED(hr)) Spool::Report(kSpool_Continuation, "\t...from '%s'\n", vm->GetChunk()->GetName().c_str());
    if (!vm->IsRunning()) {
      vm->m_Fibre = 0;
    } else if (vm->IsAtRecode()) {
      s.g_Reload = 1;
      break;
    }
  }
  Compact();
}

// ---------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------

HRESULT Save(StreamWriter& writer) {
  System& s = Sys();
  QEB_ASSERT(s.g_Refs != 0);
  if (s.g_Refs == 0 || !OutsideRun()) return E_FAIL;
  Compact();
  uint8_t digest[kDigestSize];
  ChunkDigest(digest);
  HRESULT hr;
  uint8_t reload = s.g_Reload;
  if (FAILED(hr = writer.WriteScalar(&reload, 1))) return hr;
  if (FAILED(hr = writer.WriteBytes(digest, kDigestSize))) return hr;
  uint32_t last = s.g_LastFibre;
  if (FAILED(hr = writer.WriteScalar(&last, 4))) return hr;
  uint8_t hasStore = s.g_Store ? 1 : 0;
  if (FAILED(hr = writer.WriteScalar(&hasStore, 1))) return hr;
  if (s.g_Store && FAILED(hr = s.g_Store->Save(writer))) return hr;
  uint32_t count = uint32_t(s.g_VmachArray.size());
  if (FAILED(hr = writer.WriteScalar(&count, 4))) return hr;
  for (const Vmach* vm : s.g_VmachArray) {
    uint32_t words[4] = {vm->m_ChunkIndex, vm->m_Fibre, vm->m_Parent, vm->m_Susps};
    for (uint32_t w : words)
      if (FAILED(hr = writer.WriteScalar(&w, 4))) return hr;
    float delay = vm->m_Delay;
    if (FAILED(hr = writer.WriteScalar(&delay, 4))) return hr;
    if (FAILED(hr = vm->Save(writer))) return hr;
  }
  return writer.WriteBytes(digest, kDigestSize);
}

HRESULT Load(StreamReader& reader) {
  System& s = Sys();
  QEB_ASSERT(s.g_Refs != 0);
  if (s.g_Refs == 0 || !OutsideRun()) return E_FAIL;
  static const char* const kOutOfSynch =
      "QebScript::Load : *** FAILURE ***\n\t...the structure of the stream is not in synch with the local structure\n";
  HRESULT hr;
  uint8_t reload = 0;
  if (FAILED(hr = reader.ReadScalar(&reload, 1))) return hr;
  uint8_t local[kDigestSize], stored[kDigestSize];
  ChunkDigest(local);
  if (FAILED(hr = reader.ReadBytes(stored, kDigestSize))) return hr;
  if (std::memcmp(local, stored, kDigestSize) != 0) {
    Spool::Report(kSpool_Failure, "%s", kOutOfSynch);
    return E_FAIL;
  }
  uint32_t last = 0;
  if (FAILED(hr = reader.ReadScalar(&last, 4))) return hr;
  uint8_t hasStore = 0;
  if (FAILED(hr = reader.ReadScalar(&hasStore, 1))) return hr;
  if (hasStore > 1 || (hasStore && !s.g_Store)) {
    Spool::Report(kSpool_Failure, "%s", kOutOfSynch);
    return E_FAIL;
  }
  // The store's values as they are, to put back should the rest be refused.
  std::vector<Value> before;
  if (s.g_Store) {
    before.reserve(s.g_Store->GetCount());
    for (uint32_t i = 0; i < s.g_Store->GetCount(); ++i) {
      Value* p = s.g_Store->GetValue(i);
      before.push_back(p && !p->Is(Value::kType_Trap) ? *p : Value());
    }
  }
  auto restoreStore = [&]() {
    if (!s.g_Store || before.size() != s.g_Store->GetCount()) return;
    for (uint32_t i = 0; i < s.g_Store->GetCount(); ++i) {
      Value* p = s.g_Store->GetValue(i);
      if (p && !p->Is(Value::kType_Trap)) *p = before[i];
    }
  };
  if (hasStore && FAILED(hr = s.g_Store->Load(reader))) return hr;

  // The fibres are read against the chunks loaded now; a reload (below)
  // moves them to the chunks read again once the whole stream is taken.
  std::vector<Vmach*> fibres;
  auto refuse = [&](HRESULT code) {
    DestroyFibres(fibres);
    restoreStore();
    return code;
  };
  uint32_t count = 0;
  if (FAILED(hr = reader.ReadScalar(&count, 4))) return refuse(hr);
  if (count > kMaxStateFibres) {
    Spool::Report(kSpool_Failure, "%s", kOutOfSynch);
    return refuse(E_FAIL);
  }
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t words[4] = {0, 0, 0, 0};
    for (uint32_t& w : words)
      if (FAILED(hr = reader.ReadScalar(&w, 4))) return refuse(hr);
    float delay = 0.0f;
    if (FAILED(hr = reader.ReadScalar(&delay, 4))) return refuse(hr);
    bool bDuplicate = false;
    for (const Vmach* other : fibres) bDuplicate = bDuplicate || other->m_Fibre == words[1];
    // A fibre names a loaded chunk, has an identifier of its own and waits
    // a finite time.
    if (words[0] >= s.g_ChunkArray.size() || words[1] == 0 || bDuplicate || !std::isfinite(delay)) {
      Spool::Report(kSpool_Failure, "%s", kOutOfSynch);
      return refuse(E_FAIL);
    }
    auto* vm = new Vmach(s.g_Store, s.g_ChunkArray[words[0]]);
    fibres.push_back(vm);
    vm->m_ChunkIndex = words[0];
    vm->m_Fibre = words[1];
    vm->m_Parent = words[2];
    vm->m_Susps = words[3];
    vm->m_Delay = delay;
    if (FAILED(hr = vm->Load(reader))) return refuse(hr);
  }
  if (FAILED(hr = reader.ReadBytes(stored, kDigestSize))) return refuse(hr);
  if (std::memcmp(local, stored, kDigestSize) != 0) {
    Spool::Report(kSpool_Failure, "%s", kOutOfSynch);
    return refuse(E_FAIL);
  }

  DestroyFibres(s.g_VmachArray);
  if (reload) {
    // Every chunk is read again from its file; the fibres follow their
    // chunks by index.
    std::vector<uint32_t> positions;
    for (const Vmach* vm : fibres) positions.push_back(vm->GetIpIndex());
    hr = ReloadChunks();
    for (size_t i = 0; i < fibres.size() && SUCCEEDED(hr); ++i) {
      Vmach* vm = fibres[i];
      hr = vm->m_ChunkIndex < s.g_ChunkArray.size() ? vm->Rebind(s.g_ChunkArray[vm->m_ChunkIndex], positions[i])
                                                     : E_FAIL;
    }
    if (FAILED(hr)) {
      DestroyFibres(fibres);
      return hr;
    }
  }
  s.g_VmachArray = std::move(fibres);
  s.g_Reload = reload;
  s.g_LastFibre = last;
  return S_OK;
}

ChunkOpener SetChunkOpener(ChunkOpener pfnOpener) {
  ChunkOpener prev = Sys().pfnOpener;
  Sys().pfnOpener = pfnOpener ? pfnOpener : &OpenWithStorage;
  return prev;
}

// ---------------------------------------------------------------------------
// The compiler's entry points: the compiler is not part of this program.
// ---------------------------------------------------------------------------

void CompileStart() {}

HRESULT CompileScript(const char*) { return E_NOTIMPL; }

HRESULT CompileProject(const char*) { return E_NOTIMPL; }

float GetCompileProgress() { return 1.0f; }

// ---------------------------------------------------------------------------
// Inspection
// ---------------------------------------------------------------------------

uint32_t GetStartCount() { return Sys().g_Refs; }
Store* GetStore() { return Sys().g_Store; }
uint32_t GetChunkCount() { return uint32_t(Sys().g_ChunkArray.size()); }
Chunk* GetChunk(uint32_t nIndex) { return nIndex < GetChunkCount() ? Sys().g_ChunkArray[nIndex] : nullptr; }
Chunk* FindChunk(const char* pszName) {
  int64_t i = pszName ? ChunkIndexOf(pszName) : -1;
  return i < 0 ? nullptr : Sys().g_ChunkArray[size_t(i)];
}
uint32_t GetVmachCount() { return uint32_t(Sys().g_VmachArray.size()); }
Vmach* GetVmach(uint32_t nIndex) { return nIndex < GetVmachCount() ? Sys().g_VmachArray[nIndex] : nullptr; }
Vmach* FindVmach(uint32_t uFibre) {
  int64_t i = VmachIndexOf(uFibre);
  return i < 0 ? nullptr : Sys().g_VmachArray[size_t(i)];
}
uint32_t GetLastFibre() { return Sys().g_LastFibre; }
void SetLastFibre(uint32_t uFibre) { Sys().g_LastFibre = uFibre; }
bool GetReload() { return Sys().g_Reload != 0; }

// ---------------------------------------------------------------------------
// Natives
// ---------------------------------------------------------------------------

HRESULT NativeExec(Stack& stack, Store&) {
  static const NameKey kNames[] = {NameKey("Fname"), NameKey("Fibre")};
  NameFrame frame(stack, kNames, 2);
  Value name = stack[NameKey("Fname")];
  const char* pszName = nullptr;
  HRESULT hr = name.GetText(pszName);
  if (FAILED(hr)) return hr;
  XString copy(pszName);
  uint32_t id = 0;
  if (FAILED(hr = Exec(copy.c_str(), &id))) return hr;
  Value out = stack[NameKey("Fibre")];
  if (out.GetType() != Value::kType_Xref) return E_FAIL;
  return out.SetUint(id);
}

HRESULT NativeKill(Stack& stack, Store&) {
  static const NameKey kNames[] = {NameKey("Fibre")};
  NameFrame frame(stack, kNames, 1);
  Value fibre = stack[NameKey("Fibre")];
  uint32_t id = 0;
  HRESULT hr = fibre.GetUint(id);
  if (FAILED(hr)) return hr;
  return Kill(id);
}

HRESULT NativeAlive(Stack& stack, Store&) {
  static const NameKey kNames[] = {NameKey("Fibre"), NameKey("Alive")};
  NameFrame frame(stack, kNames, 2);
  Value fibre = stack[NameKey("Fibre")];
  uint32_t id = 0;
  HRESULT hr = fibre.GetUint(id);
  if (FAILED(hr)) return hr;
  Value out = stack[NameKey("Alive")];
  if (out.GetType() != Value::kType_Xref) return E_FAIL;
  return out.SetBool(IsAlive(id));
}

HRESULT NativeDelay(Stack& stack, Store&) {
  static const NameKey kNames[] = {NameKey("Delay")};
  NameFrame frame(stack, kNames, 1);
  QebAssertFailed(__FILE__, __LINE__, "NativeDelay : not converted/tested with float timestep!");
  Value delay = stack[NameKey("Delay")];
  float seconds = 0.0f;
  HRESULT hr = delay.GetFloat(seconds);
  if (FAILED(hr)) return hr;
  return Delay(GetFibre(), seconds);
}

HRESULT QebScriptThrowHook(Stack&, Store&) {
  Spool::Report(kSpool_Warning, "QebScriptThrowHook : +++ WARNING +++\n\t...throwing an exception\n");
  return E_ABORT;
}

namespace {

struct NativeEntry {
  const char* pszName;
  Trap pfn;
};
constexpr NativeEntry kNatives[] = {
    {"NativeExec", &NativeExec},   {"NativeKill", &NativeKill},
    {"NativeAlive", &NativeAlive}, {"NativeDelay", &NativeDelay},
    {"QebScriptThrowHook", &QebScriptThrowHook},
};

// The Values the store refers to; natives hold no shared block, so these
// are safe to keep for the life of the process.
Value* NativeValues() {
  static Value s_Values[std::size(kNatives)];
  return s_Values;
}

}  // namespace

HRESULT RegisterSystemNatives(Store& store) {
  Value* pValues = NativeValues();
  HRESULT result = S_OK;
  for (size_t i = 0; i < std::size(kNatives); ++i) {
    pValues[i].SetMethod(kNatives[i].pfn);
    HRESULT hr = store.Insert(NameKey(kNatives[i].pszName), &pValues[i]);
    if (FAILED(hr)) result = hr;
  }
  return result;
}

HRESULT UnregisterSystemNatives(Store& store) {
  HRESULT result = S_OK;
  for (const NativeEntry& e : kNatives) {
    HRESULT hr = store.Remove(NameKey(e.pszName));
    if (FAILED(hr)) result = hr;
  }
  return result;
}

}  // namespace QebScript
