/*
 * Reads and writes the options of a rules set as words in its data tree. The generated getters go
 * through ReadOption and LookupText, which turn a word into a value by the option's map; the
 * setters go through WriteOption, which turns the value back into a word and replaces the node's
 * token. A key missing in these reads and writes is reported to the script spool. Since copies
 * share one tree, an edit through one shows in the others, while the cached name, the display name
 * and the modified mark belong to the single object.
 */
#include "game/matchspec/Scheme.h"

#include <cstdio>

#include "game/matchspec/SchemeValueMapping.h"
#include "game/matchspec/ValueMap.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

using QebScript::Datum;

namespace {

// The value text of a key of the tree; a missing key is reported to the
// script error spool and fails.
HRESULT KeyText(const Datum* pRoot, const char* pszKey, XString& out) {
  const Datum* pNode = pRoot->Find(pszKey);
  if (!pNode) {
    QebScript::Spool::Report(0, "QebScript::ToString : *** FAILURE ***\n\t...the datum '%s' is undefined in '%s'\n",
                             pszKey, pRoot->GetNameText());
    return E_FAIL;
  }
  out = pNode->GetValueText();
  return S_OK;
}

HRESULT KeyNumber(const Datum* pRoot, const char* pszKey, uint8_t& out) {
  const Datum* pNode = pRoot->Find(pszKey);
  if (!pNode) {
    QebScript::Spool::Report(0, "QebScript::ToNumber : *** FAILURE ***\n\t...the datum '%s' is undefined in '%s'\n",
                             pszKey, pRoot->GetNameText());
    return E_FAIL;
  }
  return pNode->GetValue().ToNumber(out);
}

// Replaces the value of an existing node and never adds one, so a key must already be in the
// scheme's tree to be set.
HRESULT SetKeyToken(Datum* pRoot, const char* pszKey, uint32_t uType, const char* pszText, const char* pszOperation) {
  Datum* pNode = pRoot->Find(pszKey);
  if (!pNode) {
    QebScript::Spool::Report(0, "QebScript::%s : *** FAILURE ***\n\t...the datum '%s' is undefined in '%s'\n",
                             pszOperation, pszKey, pRoot->GetNameText());
    return E_FAIL;
  }
  QebScript::Token value;
  value.Set(uType, pszText);
  pNode->SetValue(value);
  return S_OK;
}

template <class T>
T LookupText(const Datum* pRoot, const char* pszKey, const ValueMap<T>* pMap) {
  XString text;
  HRESULT Result = KeyText(pRoot, pszKey, text);
  QEB_ASSERT(((HRESULT)(Result) >= 0));
  // The map gets lower-case text, so "Close" and "close" in a tree look up alike.
  text.MakeLower();
  if (!pMap) return T{};
  return pMap->FindValue(text.c_str());
}

}  // namespace

Scheme::Scheme() : m_Name("NOTSET") {}

Scheme::Scheme(Description description)
    : m_GamerOwner(description.Owner),
      m_pData(description.Data),
      m_nOrigin(description.Origin),
      m_uNameHash(description.NameHash),
      m_nID(description.ID) {
  if (m_pData) {
    HRESULT Result = KeyText(m_pData.Get(), "Name", m_Name);
    QEB_ASSERT(((HRESULT)(Result) >= 0));
  }
}

Scheme::Scheme(const Scheme& other) = default;

// The target keeps its own m_nOrigin and m_bModified. An invalid source only clears the tree, hash
// and ID; the names left behind are masked by the tree checks in GetName and GetDisplayName.
Scheme& Scheme::operator=(const Scheme& other) {
  if (this == &other) return *this;
  if (other.m_pData) {
    m_GamerOwner = other.m_GamerOwner;
    m_pData = other.m_pData;
    m_uNameHash = other.m_uNameHash;
    m_nID = other.m_nID;
    m_Name = other.m_Name;
    m_DisplayName = other.m_DisplayName;
  } else {
    m_pData = nullptr;
    m_uNameHash = 0;
    m_nID = kScheme_InvalidID;
  }
  return *this;
}

Scheme::~Scheme() = default;

void Scheme::Clear() {
  m_pData = nullptr;
  m_uNameHash = 0;
  m_nID = kScheme_InvalidID;
}

XString Scheme::GetName() const { return m_pData ? m_Name : XString(); }

XString Scheme::GetDisplayName() const {
  if (!m_pData) return XString();
  return m_DisplayName.IsEmpty() ? m_Name : m_DisplayName;
}

bool Scheme::IsDefault() const {
  if (!m_pData) return false;
  uint8_t uDefault = 0;
  KeyNumber(m_pData.Get(), "Default", uDefault);
  return uDefault != 0;
}

// Errs on the hidden side: no tree, a missing key or an unknown number hides the scheme. Only 0
// shows it; 1 and 2 both hide it.
bool Scheme::IsHidden() const {
  if (!m_pData) return true;
  uint8_t uHidden = 0;
  HRESULT Result = KeyNumber(m_pData.Get(), "Hidden", uHidden);
  QEB_ASSERT(((HRESULT)(Result) >= 0));
  if (FAILED(Result)) return true;
  if (uHidden == 0) return false;
  if (uHidden == 1 || uHidden == 2) return true;
  QEB_ASSERT(false && "invalid value");
  return true;
}

QebPtr<Datum> Scheme::CloneData() const { return m_pData ? m_pData->Clone(true) : QebPtr<Datum>(); }

Datum* Scheme::FindDatum(const char* pszPath) const { return m_pData ? m_pData->Find(pszPath) : nullptr; }

template <class T>
T Scheme::ReadOption(const char* pszKey, const ValueMap<T>* pMap) const {
  if (!m_pData) return T{};
  return LookupText(m_pData.Get(), pszKey, pMap);
}

template <class T>
void Scheme::WriteOption(const char* pszKey, const ValueMap<T>* pMap, T value) {
  QEB_ASSERT(IsEditable() && "Attempt to edit non-editable scheme");
  if (!IsEditable()) return;
  XString word;
  if (pMap) {
    word = pMap->FindText(value);
  } else {
    QEB_ASSERT(false);
  }
  SetKeyToken(m_pData.Get(), pszKey, QebScript::kToken_Text, word.c_str(), "SetText");
  m_bModified = 1;
}

// The key serves as both method name and tree key: the entry RoundTimer gives GetRoundTimer and
// SetRoundTimer, which work on the node "RoundTimer". Renaming an entry therefore also changes
// which node is read.
#define SCHEME_DEFINE(Key, Map, T)                                                                        \
  T Scheme::Get##Key() const { return ReadOption<T>(#Key, SchemeValueMapping::GetMapping_##Map()); }      \
  void Scheme::Set##Key(T value) { WriteOption<T>(#Key, SchemeValueMapping::GetMapping_##Map(), value); }
SCHEME_OPTIONS(SCHEME_DEFINE)
#undef SCHEME_DEFINE

uint8_t Scheme::GetHotseatTime() const {
  return ReadOption<uint8_t>("HotseatTime", SchemeValueMapping::GetMapping_HotseatTime());
}

void Scheme::SetHotseatTime(uint8_t uSeconds) {
  QEB_ASSERT(IsEditable() && "Attempt to edit non-editable scheme");
  if (!IsEditable()) return;
  char text[8];
  // The largest value, 255, takes four bytes with its terminator, so the text always fits.
  std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(uSeconds));
  SetKeyToken(m_pData.Get(), "HotseatTime", QebScript::kToken_Unsigned, text, "SetNumber");
  m_bModified = 1;
}

void Scheme::SetName(const char* pszName) {
  QEB_ASSERT(IsEditable() && "Attempt to edit non-editable scheme");
  if (!IsEditable()) return;
  SetKeyToken(m_pData.Get(), "Name", QebScript::kToken_Text, pszName, "SetText");
  // m_Name caches the node's text, so both must change together. Copies sharing the tree keep the
  // name they cached.
  m_Name = pszName;
  m_bModified = 1;
}

// The display name lives in this object alone: it is not written to the tree, so CloneData loses
// it, and it does not set the modified mark. Setting an empty text brings back m_Name.
void Scheme::SetDisplayName(const char* pszDisplayName) {
  if (!m_pData || m_nOrigin <= kOrigin_BuiltIn || IsDefault()) return;
  m_DisplayName = pszDisplayName;
}

bool SchemeReadBool(const Datum* pTree, const char* pszKey, const ValueMap<bool>* pMap) {
  if (!pTree) return false;
  return LookupText(pTree, pszKey, pMap);
}
