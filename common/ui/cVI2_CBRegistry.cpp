/*
 * Keeps function pointers in a fixed table, found by the index part of a global id. Initialise
 * sizes the table and runs the register functions, which call back into RegisterCallback to check,
 * store and try each function. The index allocator m_UID is shared with the callback database,
 * which reserves a global index for a record before its function arrives. A used index with a null
 * slot is therefore a record still waiting for its function, and both have to be tested together.
 */
#include "common/ui/cVI2_CBRegistry.h"

#include <algorithm>

#include "common/ui/cNDS_Context.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

cVI2_CBRegistry::cVI2_CBRegistry(cVI2_CBSystem* pDatabase) : m_pDatabase(pDatabase) {
  if (!m_UID.Initialise(kCapacity, false)) VUZ_Error("Cannot initialise the Callback Manager Registry UID System");
}

cVI2_CBRegistry::~cVI2_CBRegistry() = default;

bool cVI2_CBRegistry::Initialise(const std::vector<cVI2_CBRegisterFn>& registerFns) {
  if (m_bInitialised) return true;
  // The table must have its full length before the register functions run, because
  // RegisterCallback refuses everything until then.
  m_List.assign(kCapacity, nullptr);
  cVI2_2DSystem::GetInstance();
  for (cVI2_CBRegisterFn pfn : registerFns) {
    // A register function that fails is reported and the rest still run; Initialise answers true
    // all the same.
    if (pfn && !pfn(*this)) VUZ_Error("Problem Registrying Interface");
  }
  m_bInitialised = true;
  return true;
}

bool cVI2_CBRegistry::RegisterCallback(cVI2_CBFunction pfn, int32_t iGlobalID, int32_t iCallbackID) {
  const XID globalID = XID::FromU32(static_cast<uint32_t>(iGlobalID));
  const XID callbackID = XID::FromU32(static_cast<uint32_t>(iCallbackID));
  // A data field is told by the type of its global id and needs no record in the callback
  // database. Everything else must have one.
  const bool bField = globalID.GetType() == VI2CB_NDS_FIELD;
  const cVI2_CBRecord* pRecord = nullptr;
  if (bField) {
    if (globalID.GetIndex() == 0) {
      VUZ_Warning("Problem Registering NDS Primer Interface Callback [%d][%d]", globalID.GetType(),
                  globalID.GetIndex());
      return false;
    }
  } else {
    pRecord = m_pDatabase ? m_pDatabase->Find(callbackID) : nullptr;
    if (!pRecord) {
      VUZ_Warning("Problem Registering UI Interface Callback [%s][%d] --> Cannot Find Dbase Callback",
                  callbackID.GetTypeName(), callbackID.GetIndex());
      // The count was 0 only for the first miss, so that one alone is named.
      // cVI2_CBSystem::DescribeUnusableFile uses both values.
      if (m_uMissingRecords++ == 0)
        m_strFirstMissing = std::string(callbackID.GetTypeName()) + " " + std::to_string(callbackID.GetIndex());
      return false;
    }
    if (globalID.GetType() == 0 || globalID.GetIndex() == 0) {
      VUZ_Warning("Problem Registering UI Interface Callback [%d][%d]", globalID.GetType(), globalID.GetIndex());
      return false;
    }
  }
  QEB_ASSERT(m_UID.GetCapacity() > globalID.GetIndex() && "m_UID.GetMaxID() > globalID.GetIndex()");
  if (globalID.GetIndex() >= kCapacity || m_List.size() != kCapacity) return false;
  // Two callbacks given one global index would silently call the wrong
  // function: the first one keeps it.
  if (m_UID.IsUsed(globalID.GetIndex()) && m_List[globalID.GetIndex()]) {
    if (bField)
      VUZ_Warning("Problem Registering NDS Interface Callback [%s][%d] Already Exists", globalID.GetTypeName(),
                  globalID.GetIndex());
    else
      VUZ_Warning("Problem Registering UI Interface Callback [%s][%d] Already Exists", globalID.GetTypeName(),
                  globalID.GetIndex());
    return false;
  }
  if (!m_UID.IsUsed(globalID.GetIndex())) m_UID.ReserveUniqueID(globalID.GetIndex());
  // Stored before the trial call, so a function reported as not implemented is still registered
  // and can be found by GetCallback.
  m_List[globalID.GetIndex()] = pfn;
  // A primer is never tried. One registered after the data-binding
  // database has loaded its field is reported with the field (at start-up
  // the database loads after the registration).
  if (bField) {
    // Without the data-binding system, or before it knows the field, nothing is reported here.
    if (const cNDS_Field* pField = g_pNDSSystem ? g_pNDSSystem->GetField(globalID) : nullptr) {
      const cNDS_Context* pContext = pField->GetContext();
      VUZ_Warning("DATA PRIMER WARNING --> Not Implemented [%s][%s]",
                  pContext && !pContext->m_Name.IsEmpty() ? pContext->m_Name.GetString() : "",
                  pField->m_Name.IsEmpty() ? "" : pField->m_Name.GetString());
    }
    return true;
  }

  // One trial call tells a written callback from a generated stub.
  int32_t iAnswer = VI2CB_UNIMPLEMENTED;
  // A null function skips the trial and keeps the unimplemented answer, so it is reported like a
  // stub.
  if (pfn) {
    // Each function is cast back to its own prototype before the call. The pointer arguments are
    // null, so a callback of a type tried here must cope with that and return before it uses them.
    switch (callbackID.GetType()) {
      case VI2CB_FLOW_QUESTION:
        iAnswer = reinterpret_cast<cVI2_CBFlowFn>(pfn)(nullptr, nullptr);
        break;
      case VI2CB_SCENE:
        iAnswer = reinterpret_cast<cVI2_CBSceneFn>(pfn)(nullptr, 0);
        break;
      case VI2CB_FLOW_EXCEPTION:
        iAnswer = reinterpret_cast<cVI2_CBExceptionFn>(pfn)(nullptr, nullptr);
        break;
      case VI2CB_ACTIVATOR:
        iAnswer = reinterpret_cast<cVI2_CBActivatorFn>(pfn)(XID(), nullptr);
        break;
      case VI2CB_NDS_FIELD:
        iAnswer = reinterpret_cast<cVI2_CBFieldFn>(pfn)(nullptr);
        break;
      default:
        break;  // monitors and data callbacks are not tried
    }
  }
  if (iAnswer != VI2CB_UNIMPLEMENTED) return true;
  // A data field is reported by the data-binding database once it knows
  // its field; at start-up it does not yet.
  if (pRecord)
    VUZ_Warning("CALLBACK WARNING --> Not Implemented [%s][%s][%s]",
                cVI2_CBSystem::PlatformDisplayName(pRecord->m_Platform),
                cVI2_CBSystem::TypeDisplayName(pRecord->m_Type), pRecord->m_Name.IsEmpty() ? "" : pRecord->m_Name.GetString());
  return true;
}

// Goes by the index alone and ignores the type of the id. Before Initialise the table is empty, so
// the length test answers null.
cVI2_CBFunction cVI2_CBRegistry::GetCallback(XID globalID) const {
  const uint16_t uIndex = globalID.GetIndex();
  if (uIndex >= m_List.size() || !m_UID.IsUsed(uIndex)) return nullptr;
  return m_List[uIndex];
}

void cVI2_CBRegistry::Clear() {
  std::fill(m_List.begin(), m_List.end(), nullptr);
  // This also releases the indexes reserved for database records, which is why
  // cVI2_CBSystem::Clear destroys the records along with it.
  m_UID.Reset();
  m_uMissingRecords = 0;
  m_strFirstMissing.clear();
  // The next start runs the register functions again.
  m_bInitialised = false;
}
