/*
 * Forwards to Gui::TextLibImpl, which holds the texts; only the two look-ups add work of their
 * own, hashing the key and handling a null one.
 */
#include "game/app/GuiTextLib.h"

#include "game/gui/GuiHash.h"
#include "game/gui/GuiTextLibImpl.h"

XString GuiTextLib::GetText(const char* pszKey) {
  if (!pszKey) return XString();
  const char* pszText = Gui::TextLibImpl::Lookup(Gui::Hash(pszKey));
  return XString(pszText ? pszText : pszKey);
}

// Tells a real text from GetText's fallback, which a caller could not do by comparing when a text
// equals its key.
bool GuiTextLib::HasText(const char* pszKey) {
  return pszKey && Gui::TextLibImpl::Lookup(Gui::Hash(pszKey)) != nullptr;
}

void GuiTextLib::Init() { Gui::TextLibImpl::TextLibImplInit(); }

bool GuiTextLib::IsInited() { return Gui::TextLibImpl::IsInited(); }

bool GuiTextLib::SetLanguage(int32_t iLanguage, const char* pszPath) {
  return Gui::TextLibImpl::SetLanguage(iLanguage, pszPath);
}

bool GuiTextLib::ChangeLanguage(int32_t iLanguage, const char* pszPath) {
  return Gui::TextLibImpl::ChangeLanguage(iLanguage, pszPath);
}

bool GuiTextLib::AddTextFile(int32_t iLanguage, const char* pszPath) {
  return Gui::TextLibImpl::AddTextFile(iLanguage, pszPath);
}
