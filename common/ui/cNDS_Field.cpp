/*
 * Describes one data field by its ids, texts and flags, and moves it to and from JSON. The context
 * and the callback are not stored in the field: each call looks them up through the global system,
 * and gives null when there is none. Names are kept with blanks instead of underscores, both on
 * saving and on loading.
 */
#include "common/ui/cNDS_Field.h"

#include <json/json.h>

#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_JsonRead.h"

namespace cNDS_FieldDetail {
// The mask keeps an oversized index out of the type: type 2 with index 0x10007 gives 0x00020007.
XID ReadID(const Json::Value& value, const char* pszType, const char* pszIndex) {
  using namespace cVI2_JsonRead;
  return XID::FromU32((UInt(Member(value, pszType)) << 16) | (UInt(Member(value, pszIndex)) & 0xFFFFu));
}
// The text returned belongs to the JSON value and is good only while that value lives unchanged.
const char* ReadText(const Json::Value& value, const char* pszKey) {
  const Json::Value& v = cVI2_JsonRead::Member(value, pszKey);
  return v.isString() ? v.asCString() : "";
}
}  // namespace cNDS_FieldDetail

void cNDS_Field::Reset() {
  m_Name.Empty();
  m_Description.Empty();
  m_ID.Clear();
  m_bSettable = 0;
  m_bCustom = 0;
  m_bTable = 0;
  // After a reset a field counts as a string and an id; the other flags are off.
  m_bString = 1;
  m_bValue = 0;
  m_bTexture = 0;
  m_bID = 1;
  m_bMoney = 0;
}

void cNDS_Field::NormaliseName(cVUZ_String& name) {
  // Underscores are replaced before trimming, so those at the ends go too: "_Team_Name_" becomes
  // "Team Name".
  name.Replace('_', ' ');
  name.TrimLeft();
  name.TrimRight();
}

bool cNDS_Field::SaveJSON(Json::Value& value) {
  // Changes the field's own name as well as the saved one, which is why saving is not const.
  NormaliseName(m_Name);
  value["m_ID:Type"] = static_cast<int>(m_ID.GetType());
  value["m_ID:Index"] = static_cast<int>(m_ID.GetIndex());
  value["m_ContextID:Type"] = static_cast<int>(m_ContextID.GetType());
  value["m_ContextID:Index"] = static_cast<int>(m_ContextID.GetIndex());
  value["m_Name"] = m_Name.c_str();
  value["m_Description"] = m_Description.c_str();
  value["m_bSettable"] = m_bSettable != 0;
  value["m_bCustom"] = m_bCustom != 0;
  value["m_bTable"] = m_bTable != 0;
  value["m_bString"] = m_bString != 0;
  value["m_bValue"] = m_bValue != 0;
  value["m_bTexture"] = m_bTexture != 0;
  value["m_bID"] = m_bID != 0;
  value["m_bMoney"] = m_bMoney != 0;
  return true;
}

bool cNDS_Field::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  m_Name = cNDS_FieldDetail::ReadText(value, "m_Name");
  NormaliseName(m_Name);
  m_Description = cNDS_FieldDetail::ReadText(value, "m_Description");
  m_ID = cNDS_FieldDetail::ReadID(value, "m_ID:Type", "m_ID:Index");
  m_ContextID = cNDS_FieldDetail::ReadID(value, "m_ContextID:Type", "m_ContextID:Index");
  m_bSettable = Bool(Member(value, "m_bSettable")) ? 1 : 0;
  m_bCustom = Bool(Member(value, "m_bCustom")) ? 1 : 0;
  m_bTable = Bool(Member(value, "m_bTable")) ? 1 : 0;
  m_bString = Bool(Member(value, "m_bString")) ? 1 : 0;
  m_bValue = Bool(Member(value, "m_bValue")) ? 1 : 0;
  m_bTexture = Bool(Member(value, "m_bTexture")) ? 1 : 0;
  m_bID = Bool(Member(value, "m_bID")) ? 1 : 0;
  m_bMoney = Bool(Member(value, "m_bMoney")) ? 1 : 0;
  return true;
}

cNDS_Context* cNDS_Field::GetContext() const {
  cNDS_System* pSystem = g_pNDSSystem;
  if (!pSystem || !pSystem->IsInitialised()) return nullptr;
  // An id of another type is refused here, before the system is asked.
  if (!m_ContextID.IsValid() || m_ContextID.GetType() != cNDS_System::kContextType) return nullptr;
  return pSystem->GetContext(m_ContextID);
}

cNDS_DataCallback cNDS_Field::GetCallback() const {
  cNDS_System* pSystem = g_pNDSSystem;
  if (!pSystem) return nullptr;
  // The registry is keyed by the field's own id. The cast does not check the signature, so a
  // function registered for a field must really be a cNDS_DataCallback.
  return reinterpret_cast<cNDS_DataCallback>(pSystem->GetRegistry().GetCallback(m_ID));
}
