// The tools' counted slots: a new value gains a reference before the old one
// loses its own, so storing the value a slot already holds is safe.
#pragma once

template <class T, class V>
void XSAuxHold(T*& rSlot, V* p) {
  if (p != nullptr) p->AddRef();
  T* pOld = rSlot;
  rSlot = p;
  if (pOld != nullptr) pOld->Release();
}
