#include "qeb/qebscript/Chunk.h"

#include <algorithm>
#include <cstring>

#include "qeb/qebscript/Spool.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/xbase/QebAssert.h"

namespace QebScript {

namespace {

// Tables grow with the data actually read; this is the most reserved ahead.
constexpr uint32_t kMaxReserve = 4096;
// Inline bytes are read in slices of this size.
constexpr uint32_t kInlineSlice = 1u << 16;

HRESULT ReadU32(StreamReader& reader, uint32_t& u) { return reader.ReadScalar(&u, 4); }

// A dependency name comes from the file: it may name a script below the data
// folders (aliases such as "data:/" included) but never climb out of them.
bool IsContainedName(const char* pszName) {
  if (pszName[0] == '/' || pszName[0] == '\\') return false;
  const char* p = pszName;
  while (*p) {
    const char* q = p;
    while (*q && *q != '/' && *q != '\\') ++q;
    if (q - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *q ? q + 1 : q;
  }
  return true;
}

}  // namespace

Chunk::Chunk(Arena* pArena) noexcept : m_pArena(pArena) {}

Chunk::~Chunk() {
  QEB_ASSERT(m_Refs == 0);
  if (m_pArena) {
    for (const XString& name : m_Depends) {
      if (FAILED(m_pArena->Free(name.c_str())))
        Spool::Report(kSpool_Continuation, "\t...from QebScript::Chunk::~Chunk\n");
    }
    for (NameKey key : m_ExportKeys) {
      if (FAILED(m_pArena->Remove(key))) Spool::Report(kSpool_Continuation, "\t...from QebScript::Chunk::~Chunk\n");
    }
  }
}

void Chunk::RemoveExports() {
  if (m_pArena)
    for (NameKey key : m_ExportKeys) m_pArena->Remove(key);
  m_ExportKeys.clear();
}

void Chunk::RelinkImports() {
  const size_t first = m_Global.size() - m_ImportKeys.size();
  for (size_t i = 0; i < m_ImportKeys.size(); ++i) {
    Value* pFound = m_pArena ? m_pArena->Find(m_ImportKeys[i]) : nullptr;
    if (pFound) m_Global[first + i].SetXref(pFound);
    else m_Global[first + i].Clear();
  }
}

HRESULT Chunk::Load(StreamReader& reader) {
  HRESULT hr;
  if (FAILED(hr = LoadGlobal(reader))) return hr;
  if (FAILED(hr = LoadExport(reader))) return hr;
  if (FAILED(hr = LoadDepend(reader))) return hr;
  if (FAILED(hr = LoadImport(reader))) return hr;
  if (FAILED(hr = LoadSource(reader))) return hr;
  if (FAILED(hr = LoadRebase(reader))) return hr;
  if (FAILED(hr = LoadLinker(reader))) return hr;
  if (FAILED(hr = LoadStatic(reader))) return hr;
  if (FAILED(hr = LoadInline(reader))) return hr;
  if (FAILED(hr = LoadAsynch(reader))) return hr;
  return LoadRecode(reader);
}

HRESULT Chunk::LoadGlobal(StreamReader& reader) {
  HRESULT hr = ReadU32(reader, m_GlobalCount);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Chunk::LoadGlobal : *** FAILURE ***\n\t...couldn't load global data buffer size\n");
    return hr;
  }
  // The slots themselves are made as the export and import tables fill them.
  return hr;
}

HRESULT Chunk::LoadExport(StreamReader& reader) {
  uint32_t e = 0;
  HRESULT hr = ReadU32(reader, e);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadExport : *** FAILURE ***\n\t...couldn't load export table size\n");
    return hr;
  }
  if (e > m_GlobalCount) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Chunk::LoadExport : *** FAILURE ***\n\t...size of export table exceeds size of global buffer\n");
    return E_FAIL;
  }
  m_ExportKeys.reserve(std::min(e, kMaxReserve));
  for (uint32_t i = 0; i < e; ++i) {
    uint32_t key = 0;
    if (FAILED(hr = ReadU32(reader, key))) {
      Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadExport : *** FAILURE ***\n\t...couldn't load  export ident\n");
      return hr;
    }
    m_Global.emplace_back();
    Value* pSlot = &m_Global.back();
    if (FAILED(hr = pSlot->Read(reader))) return hr;
    if (!m_pArena) return E_FAIL;
    if (FAILED(hr = m_pArena->Insert(NameKey::FromHash(key), pSlot))) return hr;
    m_ExportKeys.push_back(NameKey::FromHash(key));
  }
  return hr;
}

HRESULT Chunk::LoadDepend(StreamReader& reader) {
  uint32_t d = 0;
  HRESULT hr = ReadU32(reader, d);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Chunk::LoadDepend : *** FAILURE ***\n\t...couldn't load dependent script buffer size\n");
    return hr;
  }
  m_Depends.reserve(std::min(d, kMaxReserve));
  for (uint32_t i = 0; i < d; ++i) {
    uint32_t len = 0;
    if (FAILED(hr = ReadU32(reader, len))) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadDepend : *** FAILURE ***\n\t...couldn't load dependent script name size\n");
      return hr;
    }
    if (len > kMaxDependName) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadDepend : *** FAILURE ***\n\t...dependent script name size too large\n");
      return E_FAIL;
    }
    char buffer[kMaxDependName + 1] = {};
    if (len && FAILED(hr = reader.ReadBytes(buffer, len))) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadDepend : *** FAILURE ***\n\t...couldn't load dependent script name\n");
      return hr;
    }
    buffer[len] = '\0';  // a name without its NUL takes all len bytes
    if (!IsContainedName(buffer)) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadDepend : *** FAILURE ***\n\t...dependent script name '%s' leaves the data "
                    "folders\n",
                    buffer);
      return E_FAIL;
    }
    XString name(buffer);
    if (!m_pArena) return E_FAIL;
    if (FAILED(hr = m_pArena->Load(name.c_str()))) return hr;
    m_Depends.push_back(name);
  }
  return hr;
}

HRESULT Chunk::LoadImport(StreamReader& reader) {
  uint32_t n = 0;
  HRESULT hr = ReadU32(reader, n);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadImport : *** FAILURE ***\n\t...couldn't load export table size\n");
    return hr;
  }
  if (uint64_t(m_ExportKeys.size()) + n != m_GlobalCount) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Chunk::LoadImport : *** FAILURE ***\n\t...size of import table exceeds size of global buffer\n");
    return E_FAIL;
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t key = 0;
    if (FAILED(hr = ReadU32(reader, key))) {
      Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadImport : *** FAILURE ***\n\t...couldn't load import hash\n");
      return hr;
    }
    Value* pFound = m_pArena ? m_pArena->Find(NameKey::FromHash(key)) : nullptr;
    if (!pFound) {
      Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadImport : *** FAILURE ***\n\t...the value 0x%.8X is undefined\n",
                    key);
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadImport : *** FAILURE *** - Check your ScriptThunk.cpp is up to date\n");
      return E_FAIL;
    }
    m_Global.emplace_back();
    m_Global.back().SetXref(pFound);
    m_ImportKeys.push_back(NameKey::FromHash(key));
  }
  return hr;
}

HRESULT Chunk::LoadSource(StreamReader& reader) {
  uint32_t c = 0;
  HRESULT hr = ReadU32(reader, c);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadSource : *** FAILURE ***\n\t...couldn't load source buffer size\n");
    return hr;
  }
  m_Code.reserve(std::min(c, kMaxReserve));
  for (uint32_t i = 0; i < c; ++i) {
    uint32_t w = 0;
    if (FAILED(hr = ReadU32(reader, w))) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadSource : *** FAILURE ***\n\t...couldn't load source buffer instructions\n");
      return hr;
    }
    m_Code.push_back(w);
  }
  m_Relocs.assign(m_Code.size(), kReloc_None);
  return hr;
}

HRESULT Chunk::LoadRebase(StreamReader& reader) {
  uint32_t r = 0;
  HRESULT hr = ReadU32(reader, r);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadRebase : ** FAILURE ***\n\t...couldn't load rebase table size\n");
    return hr;
  }
  const uint32_t c = GetCodeSize();
  for (uint32_t i = 0; i < r; ++i) {
    uint32_t offs = 0;
    if (FAILED(hr = ReadU32(reader, offs))) {
      Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadRebase : *** FAILURE ***\n\t...couldn't load rebase offset\n");
      return hr;
    }
    if (offs >= c) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadRebase : *** FAILURE ***\n\t...rebase offset exceeds source buffer size\n");
      return E_FAIL;
    }
    // A word relocated already no longer holds a code offset.
    if (m_Relocs[offs] != kReloc_None || m_Code[offs] >= c) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadRebase : *** FAILURE ***\n\t...invalid rebased address in source buffer "
                    "instruction\n");
      return E_FAIL;
    }
    m_Relocs[offs] = kReloc_Code;
  }
  return hr;
}

HRESULT Chunk::LoadLinker(StreamReader& reader) {
  uint32_t k = 0;
  HRESULT hr = ReadU32(reader, k);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadLinker : ** FAILURE ***\n\t...couldn't load linker table size\n");
    return hr;
  }
  const uint32_t c = GetCodeSize();
  for (uint32_t i = 0; i < k; ++i) {
    uint32_t offs = 0;
    if (FAILED(hr = ReadU32(reader, offs))) {
      Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadLinker : *** FAILURE ***\n\t...couldn't linker offset\n");
      return hr;
    }
    if (offs >= c) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadLinker : *** FAILURE ***\n\t...linker offset exceeds source buffer size\n");
      return E_FAIL;
    }
    uint32_t slot = m_Code[offs];
    // A word relocated already no longer holds a slot index.
    if (m_Relocs[offs] != kReloc_None || slot >= m_GlobalCount || slot >= m_Global.size()) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadLinker : *** FAILURE ***\nt...linker offset exceeds global buffer size\n");
      return E_FAIL;
    }
    Value& global = m_Global[slot];
    if (global.Is(Value::kType_Trap)) {
      Trap pfn = nullptr;
      if (FAILED(hr = global.GetMethod(pfn))) return hr;
      m_Code[offs] = uint32_t(m_TrapLinks.size());
      m_TrapLinks.push_back(pfn);
      m_Relocs[offs] = kReloc_Trap;
    } else {
      m_Code[offs] = uint32_t(m_ValueLinks.size());
      m_ValueLinks.push_back(&global);
      m_Relocs[offs] = kReloc_Value;
    }
  }
  return hr;
}

HRESULT Chunk::LoadStatic(StreamReader& reader) {
  uint32_t s = 0;
  HRESULT hr = ReadU32(reader, s);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadStatic : *** FAILURE ***\n\t...couldn't load static buffer size\n");
    return hr;
  }
  m_Static.reserve(std::min(s, kMaxReserve));
  for (uint32_t i = 0; i < s; ++i) {
    m_Static.emplace_back();
    if (FAILED(hr = m_Static.back().Read(reader))) return hr;
  }
  return hr;
}

HRESULT Chunk::LoadInline(StreamReader& reader) {
  uint32_t b = 0;
  HRESULT hr = ReadU32(reader, b);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadInline : *** FAILURE ***\n\t...couldn't read inline buffer size\n");
    return hr;
  }
  // Read in slices, so that a count larger than the data allocates no more
  // than one slice beyond what the stream holds.
  uint32_t done = 0;
  while (done < b) {
    uint32_t slice = std::min(b - done, kInlineSlice);
    m_Inline.resize(size_t(done) + slice);
    if (FAILED(hr = reader.ReadBytes(m_Inline.data() + done, slice))) {
      Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadInline : *** FAILURE ***\n\t...couldn't read inline buffer data\n");
      return hr;
    }
    done += slice;
  }
  return hr;
}

HRESULT Chunk::LoadAsynch(StreamReader& reader) {
  uint32_t a = 0;
  HRESULT hr = ReadU32(reader, a);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadAsynch: *** FAILURE ***\n\t...couldn't read asynch buffer size\n");
    return hr;
  }
  m_Asynch.reserve(std::min(a, kMaxReserve));
  for (uint32_t i = 0; i < a; ++i) {
    uint32_t key = 0, offs = 0;
    if (FAILED(hr = ReadU32(reader, key)) || FAILED(hr = ReadU32(reader, offs))) {
      Spool::Report(kSpool_Failure, "QebScript::Chunk::LoadAsynch : *** FAILURE ***\n\t...couldn't read asynch buffer data\n");
      return hr;
    }
    if (offs >= GetCodeSize()) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Chunk::LoadAsynch : *** FAILURE ***\n\t...asynch offset exceeds source buffer size\n");
      return E_FAIL;
    }
    m_Asynch.emplace_back(NameKey::FromHash(key), offs);
  }
  return hr;
}

HRESULT Chunk::LoadRecode(StreamReader& reader) {
  uint32_t r = 0;
  HRESULT hr = ReadU32(reader, r);
  if (FAILED(hr)) return hr;
  if (r != kNoRecode && r >= GetCodeSize()) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Chunk::LoadRecode : *** FAILURE ***\n\t...recode offset exceeds source buffer size\n");
    return E_FAIL;
  }
  m_Recode = r;
  return hr;
}

}  // namespace QebScript
