// Whole-tree operations: platform switch blocks, folding of repeated
// blocks, merging of two trees and the tree fingerprint.
#include <algorithm>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/ScriptLock.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTigerHash.h"

namespace QebScript {

void Datum::ApplySwitch(const Datum* pSelected, const Datum* pSwitches) {
  ScriptLockGuard guard(GetLock());
  uint32_t i = 0;
  while (i < m_Children.GetCount()) {
    Datum* c = m_Children.m_Head[i];
    if (pSelected && c->m_Name == pSelected->m_Name) {
      // Lift the block's children in after it (so they stand reversed),
      // then drop the block; the last child moves into its place.
      for (uint32_t j = 0; j < c->m_Children.GetCount(); ++j) InsertChild(int(i + 1), c->m_Children.m_Head[j]);
      m_Children.RemoveUnordered(i);
      c->Release();
    } else if (pSwitches && pSwitches->FindChild(c->m_Name, nullptr)) {
      m_Children.RemoveUnordered(i);
      c->Release();
    } else {
      c->ApplySwitch(pSelected, pSwitches);
      ++i;
    }
  }
}

void Datum::MergeChildren(const char* pszName) {
  ScriptLockGuard guard(GetLock());
  if (!pszName) return;
  Token name;
  name.Set(kToken_Text, pszName);
  int last = -1;
  for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
    if (QebStricmp(m_Children.m_Head[i]->m_Name.GetText(), pszName) == 0) last = int(i);
  if (last < 0) return;
  Datum* survivor = m_Children.m_Head[last];
  for (int j = last - 1; j >= 0; --j) {
    Datum* c = m_Children.m_Head[j];
    if (c == survivor || QebStricmp(c->m_Name.GetText(), pszName) != 0) continue;
    for (Datum** g = c->m_Children.m_Head; g != c->m_Children.m_Tail; ++g) survivor->AddChild(*g);
    m_Children.RemoveUnordered(uint32_t(j));
    c->Release();
  }
}

void Datum::MergeChildren(const Token& name) {
  ScriptLockGuard guard(GetLock());
  int last = -1;
  for (uint32_t i = 0; i < m_Children.GetCount(); ++i)
    if (m_Children.m_Head[i]->m_Name == name) last = int(i);
  if (last < 0) return;
  Datum* survivor = m_Children.m_Head[last];
  for (int j = last - 1; j >= 0; --j) {
    Datum* c = m_Children.m_Head[j];
    if (c == survivor || c->m_Name != name) continue;
    for (Datum** g = c->m_Children.m_Head; g != c->m_Children.m_Tail; ++g) survivor->AddChild(*g);
    m_Children.RemoveUnordered(uint32_t(j));
    c->Release();
  }
}

void Datum::Merge(Datum* pDest, const Datum* pBase, const Datum* pOver) {
  ScriptLockGuard guard(GetLock());
  if (!pDest || !pBase) return;
  pDest->m_Name = pBase->m_Name;
  if (!pOver || pOver->m_Value == pBase->m_Value || pOver->m_Value.IsEmpty())
    pDest->m_Value = pBase->m_Value;
  else
    pDest->m_Value = pOver->m_Value;

  std::vector<QebPtr<Datum>> all;
  all.reserve(pBase->m_Children.GetCount() + (pOver ? pOver->m_Children.GetCount() : 0));
  for (Datum** c = pBase->m_Children.m_Head; c != pBase->m_Children.m_Tail; ++c) all.emplace_back(*c);
  if (pOver)
    for (Datum** c = pOver->m_Children.m_Head; c != pOver->m_Children.m_Tail; ++c) all.emplace_back(*c);
  pDest->RemoveAllChildren();
  std::sort(all.begin(), all.end(), [](const QebPtr<Datum>& a, const QebPtr<Datum>& b) {
    return Token::CompareNames(a->m_Name, b->m_Name) < 0;
  });

  size_t i = 0;
  while (i < all.size()) {
    size_t end = i + 1;
    while (end < all.size() && all[end]->m_Name == all[i]->m_Name) ++end;
    if (end - i == 1) {
      QebPtr<Datum> copy = all[i]->Clone(false);
      pDest->AddChild(copy);
    } else {
      QebPtr<Datum> merged(new Datum());
      Merge(merged, all[i], all[i + 1]);
      for (size_t k = i + 2; k < end; ++k) {
        QebPtr<Datum> next(new Datum());
        Merge(next, merged, all[k]);
        merged = next;
      }
      pDest->AddChild(merged);
    }
    i = end;
  }
}

void Datum::AddToDigest(XTigerHash& hash) const {
  ScriptLockGuard guard(GetLock());
  hash.Update(m_Name.GetText(), m_Name.GetLength());
  hash.Update(m_Value.GetText(), m_Value.GetLength());
  for (Datum** c = m_Children.m_Head; c != m_Children.m_Tail; ++c) (*c)->AddToDigest(hash);
}

void Datum::GetDigest(XString& out) const {
  XTigerHash hash;
  AddToDigest(hash);
  hash.Finalise();
  hash.ToString(out);
}

}  // namespace QebScript
