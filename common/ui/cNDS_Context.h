// cNDS_Context: one context of the data-binding database, a named group of
// related fields (everything about one team, say).
#pragma once

#include "common/eventsystem/XID.h"
#include "common/ui/cVUZ_String.h"

namespace Json {
class Value;
}

class cNDS_Context {
 public:
  cNDS_Context() = default;
  ~cNDS_Context() { Reset(); }
  cNDS_Context(const cNDS_Context&) = delete;
  cNDS_Context& operator=(const cNDS_Context&) = delete;

  void Reset();
  // Blanks and dashes become underscores: the name is an identifier in
  // generated code.
  void SetName(const char* pszName);
  bool SaveJSON(Json::Value& value) const;
  bool LoadJSON(const Json::Value& value);

  XID m_ID;
  cVUZ_String m_Name;
  cVUZ_String m_Description;
};
