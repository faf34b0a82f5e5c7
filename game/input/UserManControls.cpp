// The controls screen's view of a binding table (the data form a binder
// writes, children named by channel): the text that describes a channel's
// keys for one device, whether a remappable channel lost its key, putting
// the defaults back for one controller type, and the groups of actions that
// may share a key.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/gui/GuiHash.h"
#include "game/gui/GuiTextLibImpl.h"
#include "game/input/UserMan.h"
#include "game/input/UserManState.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace UserManControls {

// Reported when a node's kind is not Get, Map or Xor. The leading 0 makes the text read as a
// failed assertion expression.
constexpr const char* kInvalidMapperType = "0 && \"Controls screen failure, invalid mapper type\"";
// Bindings nest at most this deep (as the binder's own reader allows).
constexpr int32_t kMaxDepth = 32;

void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("UserMan", iLine, pszExpression); }

// Null nodes and null texts both become "", so callers can pass the result straight to strcmp. An
// empty kind matches no known kind and ends in the invalid mapper report.
const char* Kind(const QebScript::Datum* pNode) {
  const char* psz = pNode != nullptr ? pNode->GetValueText() : nullptr;
  return psz != nullptr ? psz : "";
}

// pNode must not be null. A missing child and a child without text give the same "".
const char* ChildText(const QebScript::Datum* pNode, const char* pszName) {
  const QebScript::Datum* pChild = pNode->FindChild(pszName);
  const char* psz = pChild != nullptr ? pChild->GetValueText() : nullptr;
  return psz != nullptr ? psz : "";
}

// A substring test: the device name may stand anywhere in the Source text.
bool SourceIsDevice(const QebScript::Datum* pGet, const char* pszDevice) {
  return std::strstr(ChildText(pGet, "Source"), pszDevice) != nullptr;
}

// A key the text library does not know is shown as the key itself, so the row never goes blank for
// want of a translation.
std::string Translate(const std::string& strKey, bool bTranslate) {
  if (!bTranslate) return strKey;
  const char* pszText = Gui::TextLibImpl::Lookup(Gui::Hash(strKey.c_str()));
  return pszText != nullptr ? std::string(pszText) : strKey;
}

// Null until SetKeyTextQuery is called. BuildText then shows the bound character as it is stored.
UserMan::KeyTextQuery g_pfnKeyText = nullptr;

// Walks one channel's mapper tree and appends to rText a piece for the Gets that read pszDevice.
// An axis needs two steps: the Get leaves its text key in rKey and raises rAxisPending, and the
// enclosing Map, which knows the range, adds the direction and writes the text.
bool BuildText(const QebScript::Datum* pNode, const char* pszDevice, std::string& rText, std::string& rKey,
               bool& rUnbound, bool& rAxisPending, bool bTranslate, int32_t iDepth) {
  // The root is depth 0, so nodes down to depth 32 are read and one at 33 is dropped. This bounds
  // the recursion.
  if (pNode == nullptr || iDepth > kMaxDepth) return false;
  const char* pszKind = Kind(pNode);
  if (std::strcmp(pszKind, "Get") == 0) {
    rKey = ChildText(pNode, "Source");
    if (std::strstr(rKey.c_str(), pszDevice) == nullptr) return false;
    const std::string strAction = ChildText(pNode, "Action");
    // Two spaces part the keys of a channel bound more than once. The separator goes in before the
    // kind of key is known, so a pending axis already has it when its Map writes the text.
    if (!rText.empty()) rText += "  ";
    // An empty action and the DUPLICATE marker both mean no key is bound here. The row still gets
    // a text, and rUnbound tells the caller.
    if (strAction.empty() || strAction == "DUPLICATE") {
      rUnbound = true;
      rText += Translate("Gui.Control.NoControl", bTranslate);
      return true;
    }
    // A keyboard action of one character is a printable key, and its label comes from the key text
    // query. Longer names go through the text library below.
    if (strAction.size() == 1 && std::strcmp(pszDevice, "Keyboard") == 0) {
      std::string strKey = g_pfnKeyText != nullptr ? g_pfnKeyText(strAction.c_str()) : std::string();
      if (strKey.empty()) {
        rText += strAction;
      } else {
        // toupper is undefined for negative values other than EOF, so a char above 127 must pass
        // through unsigned char first.
        for (char& c : strKey) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        rText += strKey;
      }
      return true;
    }
    rKey = std::string("Gui.") + pszDevice + "." + strAction;
    if (UserMan::IsAxisSource(strAction.c_str())) {
      rAxisPending = true;
      return false;
    }
    rText += Translate(rKey, bTranslate);
    return true;
  }
  if (std::strcmp(pszKind, "Map") == 0) {
    // The fifth child is the wrapped mapper. With fewer children null goes down, which the
    // recursive call turns away.
    BuildText(pNode->GetChildCount() > 4 ? pNode->GetChild(4u) : nullptr, pszDevice, rText, rKey, rUnbound,
              rAxisPending, bTranslate, iDepth + 1);
    if (!rAxisPending) return false;
    // A missing or non-numeric limit reads as 0. An Imin of 0 with an Imax of 1 gives ".Positive",
    // -1 with 0 gives ".Negative", and the full -1 to 1 keeps the plain axis name. Both -1 and 1
    // are exact in a float, so the equality tests hold.
    const float fMin = static_cast<float>(std::atof(ChildText(pNode, "Imin")));
    const float fMax = static_cast<float>(std::atof(ChildText(pNode, "Imax")));
    if (fMin != -1.0f && fMax == 1.0f)
      rKey += ".Positive";
    else if (fMin == -1.0f && fMax != 1.0f)
      rKey += ".Negative";
    rText += Translate(rKey, bTranslate);
    // Lowered once the text is written, or a later sibling under the same Xor would be taken for
    // an axis too.
    rAxisPending = false;
    return true;
  }
  if (std::strcmp(pszKind, "Xor") == 0) {
    bool bAny = false;
    // The recursive call stands left of the || so that it runs for each child. With bAny first,
    // the search would stop adding text after the first hit.
    for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
      bAny = BuildText(pNode->GetChild(i), pszDevice, rText, rKey, rUnbound, rAxisPending, bTranslate, iDepth + 1) ||
             bAny;
    return bAny;
  }
  Report(__LINE__, kInvalidMapperType);
  return false;
}

// Finds out whether a remappable channel has a Get for this device without a key. It stops at the
// first one found.
bool HasUnbound(const QebScript::Datum* pNode, UserMan::eControllerType eType, const char* pszDevice,
                int32_t iDepth) {
  if (pNode == nullptr || iDepth > kMaxDepth) return false;
  const char* pszName = pNode->GetNameText() != nullptr ? pNode->GetNameText() : "";
  // Channels are filtered by name, but the nested nodes are recursed into as well, and names
  // containing "Mapper" pass so the walk can get below the channel itself.
  if (std::strstr(pszName, "Mapper") == nullptr && !UserMan::IsRemappable(pszName, eType)) return false;
  const char* pszKind = Kind(pNode);
  if (std::strcmp(pszKind, "Get") == 0) {
    if (!SourceIsDevice(pNode, pszDevice)) return false;
    const char* pszAction = ChildText(pNode, "Action");
    // The mark of a lost key differs by device: an empty action on the keyboard, "DUPLICATE" on
    // the other types.
    return eType == UserMan::RCT_Keyboard ? *pszAction == '\0' : std::strcmp(pszAction, "DUPLICATE") == 0;
  }
  if (std::strcmp(pszKind, "Xor") == 0) {
    for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
      if (HasUnbound(pNode->GetChild(i), eType, pszDevice, iDepth + 1)) return true;
    return false;
  }
  if (std::strcmp(pszKind, "Map") == 0)
    return pNode->GetChildCount() > 4 && HasUnbound(pNode->GetChild(4u), eType, pszDevice, iDepth + 1);
  Report(__LINE__, kInvalidMapperType);
  return false;
}

// Walks the current and the default tree side by side and copies actions for one device, leaving
// the other devices' keys alone. True comes from a Get whose action was replaced and tells the Map
// directly above to take the default range as well.
bool Restore(QebScript::Datum* pCurrent, const QebScript::Datum* pDefault, const char* pszDevice, int32_t iDepth) {
  if (pCurrent == nullptr) Report(__LINE__, "pCurrentMappingData != nullptr");
  if (pDefault == nullptr) Report(__LINE__, "pDefaultMappingData != nullptr");
  if (pCurrent == nullptr || pDefault == nullptr || iDepth > kMaxDepth) return false;
  const char* pszKind = Kind(pCurrent);
  const bool bSameKind = std::strcmp(Kind(pDefault), pszKind) == 0;
  if (std::strcmp(pszKind, "Get") == 0) {
    if (!bSameKind) {
      Report(__LINE__, "QebStrcmp( pDefaultMappingData->GetDataText(), \"Get\" ) == 0");
      return false;
    }
    QebScript::Datum* pAction = pCurrent->FindChild("Action");
    const QebScript::Datum* pDefaultAction = pDefault->FindChild("Action");
    if (!SourceIsDevice(pCurrent, pszDevice) || pAction == nullptr || pDefaultAction == nullptr) return false;
    // SetValueText is given "" in place of a null default text, which leaves the action unbound.
    pAction->SetValueText(pDefaultAction->GetValueText() != nullptr ? pDefaultAction->GetValueText() : "");
    return true;
  }
  if (std::strcmp(pszKind, "Xor") == 0) {
    if (!bSameKind) {
      Report(__LINE__, "QebStrcmp( pDefaultMappingData->GetDataText(), \"Xor\" ) == 0");
      return false;
    }
    // The trees have one shape: a child the default lacks is left as it is.
    for (uint32_t i = 0; i < pCurrent->GetChildCount() && i < pDefault->GetChildCount(); ++i)
      Restore(pCurrent->GetChild(i), pDefault->GetChild(i), pszDevice, iDepth + 1);
    return false;
  }
  if (std::strcmp(pszKind, "Map") == 0) {
    if (!bSameKind) {
      Report(__LINE__, "QebStrcmp( pDefaultMappingData->GetDataText(), \"Map\" ) == 0");
      return false;
    }
    // Fewer than four children is reported. Exactly four passes the report but still ends below,
    // as the wrapped mapper at index 4 is needed.
    if (pCurrent->GetChildCount() < 4) Report(__LINE__, "pCurrentMappingData->GetCount() >= 4");
    if (pDefault->GetChildCount() < 4) Report(__LINE__, "pDefaultMappingData->GetCount() >= 4");
    if (pCurrent->GetChildCount() < 5 || pDefault->GetChildCount() < 5) return false;
    // The first four values go with the key. Copying them only after the Get was restored keeps a
    // range from being paired with another device's key.
    if (Restore(pCurrent->GetChild(4u), pDefault->GetChild(4u), pszDevice, iDepth + 1))
      for (uint32_t i = 0; i < 4; ++i) {
        const char* pszValue = pDefault->GetChild(i)->GetValueText();
        pCurrent->GetChild(i)->SetValueText(pszValue != nullptr ? pszValue : "");
      }
    return false;
  }
  Report(__LINE__, kInvalidMapperType);
  return false;
}

}  // namespace UserManControls

void UserMan::SetKeyTextQuery(KeyTextQuery pfnQuery) { UserManControls::g_pfnKeyText = pfnQuery; }

void UserMan::GetShareableActionGroups(const char* pszAction, std::vector<const QebScript::Datum*>& rGroups) {
  // Cleared before the checks, so a null action or absent remap data gives an empty list and not
  // the previous answer.
  rGroups.clear();
  const QebScript::Datum* pRemap = UserManState::Get().pControlRemap.Get();
  if (pRemap == nullptr || pszAction == nullptr) return;
  for (uint32_t i = 0; i < pRemap->GetChildCount(); ++i) {
    const QebScript::Datum* pBlock = pRemap->GetChild(i);
    const char* pszName = pBlock->GetNameText();
    // Several blocks may carry this same name, so the children are scanned in turn and not looked
    // up by name. The pointers added are borrowed from the remap data.
    if (pszName != nullptr && std::strcmp(pszName, "ControlActionShareable") == 0 &&
        pBlock->FindChild(pszAction) != nullptr)
      rGroups.push_back(pBlock);
  }
}

// Text is appended and rUnbound is only ever raised, so for a fresh row pass an empty rText and
// both flags false. rKey is overwritten along the way.
bool UserMan::BuildBindingText(const QebScript::Datum* pNode, const char* pszDevice, std::string& rText,
                               std::string& rKey, bool& rUnbound, bool& rAxisPending, bool bTranslate) {
  if (pszDevice == nullptr) return false;
  return UserManControls::BuildText(pNode, pszDevice, rText, rKey, rUnbound, rAxisPending, bTranslate, 0);
}

bool UserMan::HasUnboundControl(const QebScript::Datum* pNode, eControllerType eType) {
  // RCT_Max is turned away before a device name is asked for.
  if (eType == RCT_Max) {
    UserManControls::Report(__LINE__, "eControllerType != RCT_Max");
    return false;
  }
  return UserManControls::HasUnbound(pNode, eType, GetControllerTypeDeviceName(eType), 0);
}

bool UserMan::RestoreDefaultMapping(QebScript::Datum* pCurrent, const QebScript::Datum* pDefault,
                                    eControllerType eType) {
  if (eType == RCT_Max) {
    UserManControls::Report(__LINE__, "eControllerType != RCT_Max");
    return false;
  }
  return UserManControls::Restore(pCurrent, pDefault, GetControllerTypeDeviceName(eType), 0);
}
