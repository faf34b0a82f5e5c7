// The script system's arena: how a chunk reaches the global store and loads
// or frees the scripts it depends on.
#pragma once

#include "qeb/qebscript/Chunk.h"

namespace QebScript {

class Store;

class ArenaInst : public Chunk::Arena {
 public:
  explicit ArenaInst(Store* pStore) noexcept : m_pStore(pStore) {}
  ~ArenaInst() override = default;

  HRESULT Insert(NameKey key, Value* pValue) override;
  Value* Find(NameKey key) override;
  HRESULT Remove(NameKey key) override;
  HRESULT Load(const char* pszName) override;
  HRESULT Free(const char* pszName) override;

 private:
  Store* m_pStore;
};

}  // namespace QebScript
