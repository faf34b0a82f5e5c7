#include "qeb/qebscript/ArenaInst.h"

#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/qebscript/Store.h"

namespace QebScript {

HRESULT ArenaInst::Insert(NameKey key, Value* pValue) { return m_pStore->Insert(key, pValue); }

Value* ArenaInst::Find(NameKey key) { return m_pStore->Find(key); }

HRESULT ArenaInst::Remove(NameKey key) { return m_pStore->Remove(key); }

HRESULT ArenaInst::Load(const char* pszName) { return QebScript::Load(pszName); }

HRESULT ArenaInst::Free(const char* pszName) { return QebScript::Free(pszName); }

}  // namespace QebScript
