// The top of a level's or a prefab's node tree: a base node with nothing
// of its own, saved as {"WS_SGNodeRoot": {"nothing_here_yet": 0}}.
#pragma once

#include "common/worldsystem/WS_SGNodeBase.h"

class WS_SGNodeRoot : public WS_SGNodeBase {
 public:
  WS_SGNodeRoot() = default;
  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
};

namespace WS_StructuralJson {
// The node's own object holds the key with a non-null value.
bool HasKindObject(const Json::Value& value, const char* pszKind);
// Writes the base part, then {pszKind: {"nothing_here_yet": 0}}; a failed
// base write is reported "Problem Saving out [%s][%d]" and answers false.
bool WriteEmptyKind(const WS_SGNodeBase& node, Json::Value& value, const char* pszKind, bool bBaseWritten);
// The report of a failed base write ("Problem Saving out [%s][%d]", false);
// true when the base part was written.
bool WriteKind(const WS_SGNodeBase& node, Json::Value& value, bool bBaseWritten);
}  // namespace WS_StructuralJson
