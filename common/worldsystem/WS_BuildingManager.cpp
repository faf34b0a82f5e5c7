/*
 * Keeps one heap record per building id in a fixed array indexed by that id, while an id allocator
 * tracks which ids are taken. The list and the allocator change together: adding takes an id and
 * fills its slot, removing or clearing gives both back. Loops run up to the highest taken id and
 * skip empty slots. Each update first copies the fades out for the geometry, then steps them
 * towards 0 or 1. Saving and loading walk the records in the same order, so both sides need the
 * same set of buildings.
 */
#include "common/worldsystem/WS_BuildingManager.h"

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Report.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"

#include <vector>

bool WS_Building::UpdateFade(float fRate) {
  if (m_bFadeOut) {
    m_fFade -= fRate;
    // Snapping near the end absorbs float rounding and overshoot: at rate 0.3 the fade runs 1,
    // 0.7, 0.4, 0.1, and then -0.2 becomes exactly 0.
    if (m_fFade < 0.03f) m_fFade = 0.0f;
  } else {
    m_fFade += fRate;
    if (m_fFade > 0.97f) m_fFade = 1.0f;
  }
  return true;
}

bool WS_Building::GetAllowVehicleSpawn() const {
  QEB_ASSERT(m_bAllowVehicleSpawnSet);
  return m_bAllowVehicleSpawn;
}

WS_BuildingManager::~WS_BuildingManager() {
  if (m_List) Clear();
  m_List.reset();
  m_bInitialised = false;
}

bool WS_BuildingManager::Initialise() {
  if (m_bInitialised) return true;
  // The ids come first: on failure no list exists and the flag stays false, so a later call can
  // try again.
  if (!m_BuildingUIDs.Initialise(kMaxID, false)) {
    WSRM_InternalWarn("WS_BuildingManager::Initialise --> Cannot initialise XUID System");
    return false;
  }
  m_List.reset(new std::unique_ptr<WS_Building>[kListSize]);
  Clear();
  m_bInitialised = true;
  return true;
}

bool WS_BuildingManager::Shutdown() {
  if (m_bInitialised) {
    // Clear needs both the list and the id words, so it runs before either is released.
    Clear();
    m_List.reset();
    m_bInitialised = false;
    m_BuildingUIDs.Free();
  }
  return true;
}

uint32_t WS_BuildingManager::GetCount() const {
  uint32_t uCount = 0;
  if (m_List)
    for (uint32_t i = 1; i < kListSize; ++i)
      if (m_List[i]) ++uCount;
  return uCount;
}

uint32_t WS_BuildingManager::HighestUsed() const {
  if (!m_BuildingUIDs.GetWords()) return 0;
  const uint32_t uHighest = m_BuildingUIDs.FindHighest();
  // Capped at 1001, so a loop up to and including this value stays inside the 1002 slots.
  return uHighest < kListSize ? uHighest : kMaxID;
}

void WS_BuildingManager::Clear() {
  if (!m_List || !m_BuildingUIDs.GetWords()) return;
  // Read once up front, because the loop frees ids as it goes.
  const uint32_t uHighest = HighestUsed();
  for (uint32_t uID = 0; uID <= uHighest; ++uID)
    if (m_List[uID]) {
      m_List[uID].reset();
      m_BuildingUIDs.FreeUniqueID(uID);
    }
}

int32_t WS_BuildingManager::Add(uint32_t uID) {
  if (!m_bInitialised) return -1;
  std::unique_ptr<WS_Building> pBuilding(new WS_Building);
  if (uID == 0) {
    const int32_t iID = m_BuildingUIDs.AllocateUniqueID();
    // 0 counts as failure too, since id 0 means no building.
    if (iID <= 0) {
      WSRM_InternalWarn("WS_BuildingManager::Add --> Cannot Add another Building");
      return -1;
    }
    uID = static_cast<uint32_t>(iID);
  } else {
    if (uID > kMaxID) {
      WS_Report(30, "WS_BuildingManager::Add --> Building id %u is beyond the %u the manager holds", uID, kMaxID);
      return -1;
    }
    m_BuildingUIDs.ReserveUniqueID(uID);
  }
  pBuilding->m_uID = uID;
  // A record already under this id is replaced, and freed with it.
  m_List[uID] = std::move(pBuilding);
  return static_cast<int32_t>(uID);
}

WS_Building* WS_BuildingManager::Get(uint32_t uID) const {
  // Ids past the highest taken one stop here; an unused id below it gives null from its empty
  // slot.
  if (!m_bInitialised || uID == 0 || uID > HighestUsed()) return nullptr;
  return m_List[uID].get();
}

bool WS_BuildingManager::Remove(uint32_t uID) {
  if (!m_bInitialised || uID == 0 || uID > HighestUsed()) return false;
  m_BuildingUIDs.FreeUniqueID(uID);
  m_List[uID].reset();
  return true;
}

bool WS_BuildingManager::SetFadeOut(uint32_t uID, bool bFadeOut) {
  WS_Building* pBuilding = Get(uID);
  if (!pBuilding) return false;
  const bool bPrevious = pBuilding->m_bFadeOut;
  pBuilding->m_bFadeOut = bFadeOut;
  return bPrevious;
}

float WS_BuildingManager::GetFade(uint32_t uID) const {
  if (!m_List) return 1.0f;
  const uint32_t uHighest = HighestUsed();
  for (uint32_t i = 0; i <= uHighest; ++i)
    if (m_List[i] && m_List[i]->m_uID == uID) return m_List[i]->m_fFade;
  return 1.0f;
}

bool WS_BuildingManager::Update(float* pGeometryFades, uint32_t uGeometryFadeCount) {
  if (!m_bInitialised && !Initialise()) return false;
  const uint32_t uHighest = HighestUsed();
  if (pGeometryFades) {
    for (uint32_t i = 0; i <= uHighest; ++i) {
      if (!m_List[i]) continue;
      // The array is indexed by id, so building 6 needs a count of at least 7.
      if (m_List[i]->m_uID >= uGeometryFadeCount) {
        QEB_ASSERT(0 && "WS_BuildingManager::Update --> Inconsistent amount of Geometry fades to System Fades");
        continue;  // beyond the fade array: nowhere to write
      }
      // Written before the step: a fade-out starting at 1.0 with rate 0.1 hands over 1.0 now and
      // 0.9 next time.
      pGeometryFades[m_List[i]->m_uID] = m_List[i]->m_fFade;
    }
  }
  for (uint32_t i = 0; i <= uHighest; ++i)
    if (m_List[i]) m_List[i]->UpdateFade(m_fFadeRate);
  return true;
}

bool WS_BuildingManager::SaveRuntimeState(StreamWriter& writer) const {
  if (!m_List) return true;
  const uint32_t uHighest = HighestUsed();
  // Neither ids nor a count are written: three buildings give 15 bytes, matched up on loading by
  // order alone.
  for (uint32_t i = 0; i <= uHighest; ++i) {
    if (!m_List[i]) continue;
    const uint8_t uFadeOut = m_List[i]->m_bFadeOut ? 1 : 0;
    if (FAILED(writer.WriteScalar(&m_List[i]->m_fFade, 4)) || FAILED(writer.WriteScalar(&uFadeOut, 1)))
      return false;
  }
  return true;
}

bool WS_BuildingManager::LoadRuntimeState(StreamReader& reader) {
  if (!m_List) return true;
  // Read whole before anything changes: a short or bad block leaves every
  // fade as it was.
  struct Entry {
    float fFade;
    uint8_t uFadeOut;
  };
  std::vector<Entry> entries;
  const uint32_t uHighest = HighestUsed();
  for (uint32_t i = 0; i <= uHighest; ++i) {
    if (!m_List[i]) continue;
    Entry entry = {1.0f, 0};
    // The range test is negated so that a NaN fade, which fails both comparisons, is refused as
    // well.
    if (FAILED(reader.ReadScalar(&entry.fFade, 4)) || FAILED(reader.ReadScalar(&entry.uFadeOut, 1)) ||
        !(entry.fFade >= 0.0f && entry.fFade <= 1.0f) || entry.uFadeOut > 1)
      return false;
    entries.push_back(entry);
  }
  // Counts existing records, not ids: with buildings 2 and 5, they take entries 0 and 1.
  size_t uNext = 0;
  for (uint32_t i = 0; i <= uHighest; ++i) {
    if (!m_List[i]) continue;
    m_List[i]->m_fFade = entries[uNext].fFade;
    m_List[i]->m_bFadeOut = entries[uNext].uFadeOut != 0;
    ++uNext;
  }
  return true;
}
