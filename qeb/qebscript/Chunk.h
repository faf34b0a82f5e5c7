// A compiled script ("chunk", stored as "<name>.lef").
//
// The file, written by the scalar stream writer (byte-order mark first, then
// 32-bit scalars and raw bytes), holds eleven sections with no header:
// global (G), export (E entries {key, Value}), depend (D names of at most 256
// bytes with their NUL), import (I keys, E + I = G), source (C code words),
// rebase (R word offsets of words that hold code offsets), linker (K word
// offsets of words that hold global slot indices), static (S Values),
// inline (B bytes of NUL-terminated texts), asynch (A {key, code offset})
// and recode (a code offset or 0xFFFFFFFF).
//
// Loading checks every count, offset and index against what was read before
// it and registers exports, loads dependencies and resolves imports through
// the chunk's Arena. Relocated code words keep indices, never host
// addresses: a rebased word holds the word index of its target, a linked
// word the index of an entry of the chunk's link tables (a global Value or a
// native function), and a per-word tag records which relocation each word
// received. Destruction undoes exactly the registrations this chunk made.
//
// A dependency name may not climb out of the data folders (an absolute path
// or a ".." component is refused).
//
// Failures are recorded in the script error spool and returned.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "qeb/qebscript/Value.h"
#include "qeb/xbase/XString.h"

namespace QebScript {

class Chunk {
 public:
  // How a chunk reaches the rest of the script system.
  class Arena {
   public:
    virtual ~Arena() = default;
    // Registers an exported Value in the global store.
    virtual HRESULT Insert(NameKey key, Value* pValue) = 0;
    // The store's Value for the key, or null.
    virtual Value* Find(NameKey key) = 0;
    virtual HRESULT Remove(NameKey key) = 0;
    // Loads a script by name (or counts one more load of a loaded one).
    virtual HRESULT Load(const char* pszName) = 0;
    // Releases one load of a script.
    virtual HRESULT Free(const char* pszName) = 0;
  };

  // What a code word became when the chunk was loaded.
  enum Reloc : uint8_t {
    kReloc_None = 0,   // the number the file gave
    kReloc_Code = 1,   // rebased: the word index of a code word (< code size)
    kReloc_Value = 2,  // linked to a global Value: index into the Value links
    kReloc_Trap = 3,   // linked to a native function: index into the trap links
  };

  static constexpr uint32_t kNoRecode = 0xFFFFFFFFu;
  static constexpr uint32_t kMaxDependName = 256;

  explicit Chunk(Arena* pArena) noexcept;
  ~Chunk();
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  // Reads every section in order, stopping at the first failure.
  HRESULT Load(StreamReader& reader);

  HRESULT LoadGlobal(StreamReader& reader);
  HRESULT LoadExport(StreamReader& reader);
  HRESULT LoadDepend(StreamReader& reader);
  HRESULT LoadImport(StreamReader& reader);
  HRESULT LoadSource(StreamReader& reader);
  HRESULT LoadRebase(StreamReader& reader);
  HRESULT LoadLinker(StreamReader& reader);
  HRESULT LoadStatic(StreamReader& reader);
  HRESULT LoadInline(StreamReader& reader);
  HRESULT LoadAsynch(StreamReader& reader);
  HRESULT LoadRecode(StreamReader& reader);

  // Read access for the virtual machine.
  const uint32_t* GetCodeBegin() const noexcept { return m_Code.data(); }
  const uint32_t* GetCodeEnd() const noexcept { return m_Code.data() + m_Code.size(); }
  uint32_t GetCodeSize() const noexcept { return uint32_t(m_Code.size()); }
  const uint8_t* GetRelocs() const noexcept { return m_Relocs.data(); }
  Value* GetValueLink(uint32_t nIndex) const noexcept { return m_ValueLinks[nIndex]; }
  Trap GetTrapLink(uint32_t nIndex) const noexcept { return m_TrapLinks[nIndex]; }
  uint32_t GetValueLinkCount() const noexcept { return uint32_t(m_ValueLinks.size()); }
  uint32_t GetTrapLinkCount() const noexcept { return uint32_t(m_TrapLinks.size()); }
  const Value* GetStaticBegin() const noexcept { return m_Static.data(); }
  const Value* GetStaticEnd() const noexcept { return m_Static.data() + m_Static.size(); }
  uint32_t GetStaticCount() const noexcept { return uint32_t(m_Static.size()); }
  const char* GetInlineBegin() const noexcept { return m_Inline.data(); }
  const char* GetInlineEnd() const noexcept { return m_Inline.data() + m_Inline.size(); }
  uint32_t GetInlineSize() const noexcept { return uint32_t(m_Inline.size()); }
  const std::pair<NameKey, uint32_t>* GetAsynchBegin() const noexcept { return m_Asynch.data(); }
  const std::pair<NameKey, uint32_t>* GetAsynchEnd() const noexcept { return m_Asynch.data() + m_Asynch.size(); }
  uint32_t GetRecode() const noexcept { return m_Recode; }

  uint32_t GetGlobalCount() const noexcept { return m_GlobalCount; }
  Value& GetGlobal(uint32_t nIndex) noexcept { return m_Global[nIndex]; }
  uint32_t GetExportCount() const noexcept { return uint32_t(m_ExportKeys.size()); }
  NameKey GetExportKey(uint32_t nIndex) const noexcept { return m_ExportKeys[nIndex]; }
  uint32_t GetDependCount() const noexcept { return uint32_t(m_Depends.size()); }
  const XString& GetDepend(uint32_t nIndex) const noexcept { return m_Depends[nIndex]; }

  // Takes this chunk's exports out of the store (a reload registers the new
  // chunk's exports under the same keys).
  void RemoveExports();
  // Resolves every import again through the arena; a key that is gone
  // leaves its slot uninitialised.
  void RelinkImports();

  // Bookkeeping of the script system.
  const XString& GetName() const noexcept { return m_Name; }
  void SetName(const char* pszName) { m_Name = pszName; }
  uint32_t m_LoadCount = 0;
  uint32_t m_Refs = 0;

 private:
  Arena* m_pArena;
  XString m_Name;
  uint32_t m_GlobalCount = 0;          // G as the file declares it
  std::deque<Value> m_Global;          // the slots read so far; stable addresses
  std::vector<NameKey> m_ExportKeys;   // keys this chunk inserted into the store
  std::vector<NameKey> m_ImportKeys;   // keys of the slots after the exports
  std::vector<XString> m_Depends;      // dependencies this chunk loaded
  std::vector<uint32_t> m_Code;
  std::vector<uint8_t> m_Relocs;       // one Reloc per code word
  std::vector<Value*> m_ValueLinks;
  std::vector<Trap> m_TrapLinks;
  std::vector<Value> m_Static;
  std::vector<char> m_Inline;
  std::vector<std::pair<NameKey, uint32_t>> m_Asynch;
  uint32_t m_Recode = kNoRecode;
};

}  // namespace QebScript
