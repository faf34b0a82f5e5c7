/*
 * Holds the load and save steps shared by structural nodes, and the root node built on them. A
 * node writes its base part first and passes the result in, so a failed base write stops its own
 * part from being added.
 */
#include "common/worldsystem/WS_SGNodeRoot.h"

#include <json/json.h>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"

namespace WS_StructuralJson {

bool HasKindObject(const Json::Value& value, const char* pszKind) { return WS_Json::Has(value, pszKind); }

// Writes nothing itself: after true, the caller fills in its own object.
bool WriteKind(const WS_SGNodeBase& node, Json::Value& /*value*/, bool bBaseWritten) {
  if (!bBaseWritten) {
    WSRM_InternalWarn("Problem Saving out [%s][%d]", node.GetName(), static_cast<int>(node.GetID().Index));
    return false;
  }
  return true;
}

bool WriteEmptyKind(const WS_SGNodeBase& node, Json::Value& value, const char* pszKind, bool bBaseWritten) {
  if (!WriteKind(node, value, bBaseWritten)) return false;
  // The placeholder makes the kind's key exist with a non-null value, which HasKindObject needs on
  // loading.
  value[pszKind]["nothing_here_yet"] = 0;
  return true;
}

}  // namespace WS_StructuralJson

XIDBase* WS_SGNodeRoot::Clone() const {
  auto* pNode = new WS_SGNodeRoot();
  pNode->CopyFrom(*this);
  return pNode;
}

bool WS_SGNodeRoot::SerialiserIn(const Json::Value& value) {
  (void)WS_SGNodeBase::SerialiserIn(value);
  return WS_StructuralJson::HasKindObject(value, "WS_SGNodeRoot");
}

bool WS_SGNodeRoot::SerialiserOut(Json::Value& value) const {
  return WS_StructuralJson::WriteEmptyKind(*this, value, "WS_SGNodeRoot", WS_SGNodeBase::SerialiserOut(value));
}
