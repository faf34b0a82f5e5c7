// cNDS_Field: one field of the data-binding database, a single value a
// front-end item can show (a number, a text, a texture, an id, an amount
// of money or a table of ids), served by the data callback registered under
// the field's index.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"
#include "common/ui/cVUZ_String.h"

namespace Json {
class Value;
}
class cNDS_Context;
class cNDS_Query;

using cNDS_DataCallback = int (*)(cNDS_Query* pQuery);

class cNDS_Field {
 public:
  cNDS_Field() = default;
  ~cNDS_Field() { Reset(); }
  cNDS_Field(const cNDS_Field&) = delete;
  cNDS_Field& operator=(const cNDS_Field&) = delete;

  // Frees the texts, clears the id and leaves a text-and-id field; the
  // context stays.
  void Reset();
  // Underscores to blanks, then trimmed: the stored name is the display
  // name.
  static void NormaliseName(cVUZ_String& name);
  // Normalises the stored name first.
  bool SaveJSON(Json::Value& value);
  bool LoadJSON(const Json::Value& value);
  // Null when the database is not running or the context id is not one.
  cNDS_Context* GetContext() const;
  // Null when no callback is registered under the field's index.
  cNDS_DataCallback GetCallback() const;

  uint8_t m_bSettable = 0;
  uint8_t m_bCustom = 0;
  uint8_t m_bTable = 0;
  uint8_t m_bString = 0;
  uint8_t m_bValue = 0;
  uint8_t m_bTexture = 0;
  uint8_t m_bID = 0;
  uint8_t m_bMoney = 0;
  XID m_ID;
  cVUZ_String m_Name;
  cVUZ_String m_Description;
  XID m_ContextID;
};
