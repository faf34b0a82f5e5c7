/*
 * Produces the land-state grid and the three picture layers a level is played on, either by
 * loading them from a stream or by baking them from the level's scene graph. A bake is spread over
 * many calls: UpdateBakeTarget gets the target ready, BeginBake queues the divisions, and each
 * RenderStep processes the picture drawn by the call before and draws the next, until FinishBake
 * closes the bake. The grid in m_pState feeds the layers, the collision, the building tables and
 * the queries, so the bake fills it before any layer. m_bStatusGood collects failures on the way.
 */
#include "common/worldsystem/WS_Baker.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_BakeGpu.h"
#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_BuildingPrefabFinder.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_LandHash.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysProcess.h"

// The three layer objects are made once and kept for the baker's lifetime. Reset empties them
// without replacing them, so a pointer from GetBakedLayer holds until the baker is destroyed.
WS_Baker::WS_Baker() : m_pState(new WS_BakingStates) {
  QEB_ASSERT(m_pState);
  for (uint32_t uLayer = WS_BakedLayer::WS_BAKEDLAYER_BG; uLayer <= WS_BakedLayer::WS_BAKEDLAYER_FG; ++uLayer) {
    m_BakedLayers[uLayer] = std::make_unique<WS_BakedLayer>();
    m_BakedLayers[uLayer]->SetProgressFn(&WS_Baker::OnConversionProgress);
  }
  Reset();
}

WS_Baker::~WS_Baker() {
  // Conversion progress reaches the baker through s_pBaking, so a baker destroyed in the middle of
  // a bake has to take itself out. Another baker's entry is left alone.
  if (s_pBaking == this) s_pBaking = nullptr;
  Reset();
  m_BuildingIds.clear();
}

// Sets the status good again, whatever went before. A caller that has a failure to report must
// store it after this call, as the failing load does after ReleaseLayers and BeginBake does with
// the result of its header.
void WS_Baker::Reset() {
  m_bStatusGood = true;
  for (auto& entry : m_BakedLayers) entry.second->Reset();
  m_BuildingIds.clear();
}

void WS_Baker::ReleaseLayers() {
  for (auto& entry : m_BakedLayers) entry.second->GetGrid().ReleaseTextures();
  m_bBakedWorldReady = false;
  Reset();
}

// Answers null for a number outside the three layers. Callers that use the result without a test
// either loop from the background to the foreground layer or have checked the range first, as
// ReadLayerRecords does.
WS_BakedLayer* WS_Baker::GetBakedLayer(uint32_t uLayer) const {
  const auto it = m_BakedLayers.find(uLayer);
  return it == m_BakedLayers.end() ? nullptr : it->second.get();
}

// Reads uCount records in stream order: a marker whose value is not used, the division header,
// then the layer's own data. With bTexturesOnly the held layers stay and only take new cell
// textures; otherwise each record replaces its layer and its land goes into m_pState. Records read
// before a failure stay applied, which is why SerialiseInBakedWorld releases everything when this
// answers false.
bool WS_Baker::ReadLayerRecords(IXStream* pStream, uint32_t uVersion, uint32_t uCount, bool bTexturesOnly) {
  using namespace WS_BakedStream;
  for (uint32_t i = 0; i < uCount; ++i) {
    uint32_t uMarker = 0;
    if (!ReadU32(pStream, &uMarker)) return false;
    WS_BakeDivision division;
    // Below version 3 a record has no division header, so the default values of WS_BakeDivision
    // stand, including the layer number checked next.
    if (uVersion >= 3) {
      uint32_t uDivisionVersion = 0;
      uint32_t a[5] = {};
      if (!ReadU32(pStream, &uDivisionVersion)) return false;
      for (uint32_t& uValue : a)
        if (!ReadU32(pStream, &uValue)) return false;
      division.uWidth = a[0];
      division.uHeight = a[1];
      division.uReserved = a[2];
      division.uBakedLayer = a[3];
      division.uKind = a[4];
    }
    const uint32_t bakedLayer = division.uBakedLayer;
    constexpr uint32_t WS_BAKEDLAYER_BG = WS_BakedLayer::WS_BAKEDLAYER_BG;
    constexpr uint32_t WS_BAKEDLAYER_MAX = WS_BakedLayer::WS_BAKEDLAYER_FG + 1;
    // A record for no layer cannot be placed anywhere.
    if (bakedLayer < WS_BakedLayer::WS_BAKEDLAYER_BG || bakedLayer > WS_BakedLayer::WS_BAKEDLAYER_FG) {
      QEB_ASSERT(bakedLayer >= WS_BAKEDLAYER_BG && bakedLayer < WS_BAKEDLAYER_MAX);
      return false;
    }
    WS_BakedLayer* pLayer = GetBakedLayer(bakedLayer);
    if (bTexturesOnly) {
      // New textures are only taken for a layer of the same size, so a record with another width
      // or height ends the reload before its cell data is read.
      const WS_BakeDivision& held = pLayer->GetDivision();
      if (held.uWidth != division.uWidth || held.uHeight != division.uHeight ||
          !pLayer->ReloadCellTextures(pStream))
        return false;
      continue;
    }
    pLayer->GetGrid().ReleaseTextures();
    pLayer->Reset();
    pLayer->SetDivision(division);
    if (!pLayer->SerialiseInBaked(pStream, m_pState.get())) return false;
  }
  return true;
}

namespace WS_BakerImpl {
// The water's shapes are set up with the landscape's, then shown.
void ShowWater(WS_System& world) {
  WS_WaterGeomManager& water = world.GetWaterGeomManager();
  if (WS_RenderData::IsDrawingEnabled()) {
    // Its first update would disable it again after the load.
    if (!water.HasWaterGeometry()) water.CreateWaterInstances();
    if (!water.IsInitialised()) water.Initialise();
  }
  water.SetEnabled(true);
}
}  // namespace WS_BakerImpl

// Replaces the current world with the one in the stream: header, layer records, then the building
// list from version 2 on. bRead alone decides between success and failure. A version other than
// kBakedWorldVersion only marks m_bStatusGood, and reading goes on with the layout that version
// number selects.
bool WS_Baker::SerialiseInBakedWorld(IXStream* pStream) {
  using namespace WS_BakedStream;
  WS_System* pWorld = WS_System::PeekInstance();
  // The previous world's cell textures go with it.
  ReleaseLayers();
  if (pWorld) pWorld->EmptyLevelSceneGraph();
  uint32_t uVersion = 0;
  uint32_t uCount = 0;
  bool bRead = ReadU32(pStream, &uVersion);
  m_bStatusGood &= uVersion == kBakedWorldVersion;
  QEB_ASSERT(m_bStatusGood);
  bRead = bRead && ReadU32(pStream, &uCount);
  m_bStatusGood &= uCount >= kLayerRecordCount;
  QEB_ASSERT(m_bStatusGood);
  // Emptied before the records are read, because they fill the grid and cells of the previous
  // world must not show through.
  m_pState->Clear();
  bRead = bRead && ReadLayerRecords(pStream, uVersion, uCount);
  if (bRead && uVersion >= 2) {
    uint32_t uBuildings = 0;
    // The count is held against the bytes left before the vector is sized by it: a count of 5 with
    // 3 bytes left fails here without an allocation of that size. Remaining answers 0 when the
    // size is unknown, so then only an empty list passes.
    bRead = ReadU32(pStream, &uBuildings) && uBuildings <= Remaining(pStream);
    if (bRead) {
      std::vector<uint8_t> ids(uBuildings);
      bRead = ReadBytes(pStream, ids.data(), uBuildings);
      if (bRead && pWorld) {
        WS_BuildingManager& buildings = pWorld->GetBuildingManager();
        buildings.Clear();
        for (uint8_t uID : ids) buildings.Add(uID);
        // Runs after the records and the Add calls, since it searches the cells in m_pState and
        // looks up each building's record in the manager.
        RegisterBuildingRegions(ids);
      }
    }
  }
  if (!bRead) {
    // A section that cannot be placed leaves no half world behind.
    ReleaseLayers();
    m_bStatusGood = false;
    m_pState->Clear();
    if (pWorld) pWorld->GetCollisionManager().ResetLandState();
    return false;
  }
  if (pWorld) {
    WS_BakerImpl::ShowWater(*pWorld);
    WS_CollisionManager& collision = pWorld->GetCollisionManager();
    collision.Initialise();
    collision.BuildFromStates(*m_pState);
  }
  // Where the match is shown, each layer's cells become its geometry (the
  // middle layer's after the background's, whose textures it shows).
  if (WS_RenderData::IsDrawingEnabled()) CreateLayerGeometry();
  m_bBakedWorldReady = true;
  return true;
}

// Takes cell textures from a stream of the baked world already held, without touching the land
// state, the buildings or the collision. It needs a finished world and, unlike the full load,
// refuses any version but the current one.
bool WS_Baker::ReloadCellTextures(IXStream* pStream) {
  using namespace WS_BakedStream;
  uint32_t uVersion = 0;
  uint32_t uCount = 0;
  if (!m_bBakedWorldReady || !ReadU32(pStream, &uVersion) || uVersion != kBakedWorldVersion ||
      !ReadU32(pStream, &uCount) || uCount < kLayerRecordCount)
    return false;
  // The result is kept rather than returned at once: after a failure halfway some layers already
  // have new textures, and the geometry must follow them all the same.
  const bool bRead = ReadLayerRecords(pStream, uVersion, uCount, true);
  // The geometry takes whatever textures the cells now have.
  for (uint32_t uLayer = WS_BakedLayer::WS_BAKEDLAYER_BG; uLayer <= WS_BakedLayer::WS_BAKEDLAYER_FG; ++uLayer)
    GetBakedLayer(uLayer)->GetGrid().GetGeometry().TakeCellTextures();
  return bRead;
}

bool WS_Baker::ReloadCellTexturesFromSource() { return s_pfnCellSource && s_pfnCellSource(*this); }

void WS_Baker::RegisterBuilding(uint32_t uIndex, WS_SGNodePrefabBuilding& building) {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return;
  const WS_RectXYWH bounds = building.GetLocalBounds();
  pWorld->GetDestructionManager().SetBuilding(uIndex, building.GetBuildingID(), bounds.x, bounds.y, bounds.w, bounds.h,
                                              building.GetWorldMatrix());
}

// A building whose scene graph has no root node allows no vehicle spawns.
void WS_Baker::TakeVehicleSpawns(const WS_SGNodePrefabBuilding& building, WS_Building& record) {
  const WS_SGNodeBase* pRoot = building.GetLocalSceneGraph().GetFirstRoot();
  record.SetAllowVehicleSpawn(pRoot && pRoot->GetAllowVehicleSpawns());
}

// The stream holds building ids but not where the buildings stand, so their places are recovered
// from the grid. One pass over the cells finds the box each id covers; then each listed id is
// matched to a prefab or, failing that, registered by its box. The prefab search needs the
// complete grid.
void WS_Baker::RegisterBuildingRegions(const std::vector<uint8_t>& ids) const {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return;
  // The cells' bounds of every building id the grid's three bits hold.
  WS_BuildingPrefabFinder::Cells aBounds[8];
  // An empty box: the first cell found replaces all four limits through min and max, and iRight
  // stays at -1 for an id that no cell carries.
  for (WS_BuildingPrefabFinder::Cells& b : aBounds) b = {INT32_MAX, -1, INT32_MAX, -1};
  // The building mask repeated in each of eight bytes, so one test tells whether any of eight
  // neighbouring cells belongs to a building. The mask is the same in every byte, so byte order
  // does not matter.
  constexpr uint64_t kBuildingBitsOfEightCells = 0x0101010101010101ull * WS_BakingStates::kBuildingBits;
  const uint8_t* pCells = m_pState->GetData();
  for (int32_t iRow = 0; iRow < static_cast<int32_t>(WS_BakingStates::kHeight); ++iRow) {
    const uint8_t* pRow = pCells + static_cast<size_t>(iRow) * WS_BakingStates::kWidth;
    for (int32_t iColumn = 0; iColumn < static_cast<int32_t>(WS_BakingStates::kWidth); iColumn += 8) {
      uint64_t uEight = 0;
      // Copied with memcpy because a row pointer need not be aligned for a 64-bit read. The step
      // of eight needs a grid width that is a multiple of eight, or the last read would run past
      // the row.
      std::memcpy(&uEight, pRow + iColumn, sizeof(uEight));
      if ((uEight & kBuildingBitsOfEightCells) == 0) continue;
      for (int32_t k = 0; k < 8; ++k) {
        // The id sits above the three lowest bits: building 5 is stored as 5 << 3 = 40, and the
        // shift brings back 5.
        const uint32_t uID = (pRow[iColumn + k] & WS_BakingStates::kBuildingBits) >> 3;
        if (uID == 0) continue;
        WS_BuildingPrefabFinder::Cells& b = aBounds[uID];
        b.iLeft = std::min(b.iLeft, iColumn + k);
        b.iRight = std::max(b.iRight, iColumn + k);
        b.iBottom = std::min(b.iBottom, iRow);
        b.iTop = std::max(b.iTop, iRow);
      }
    }
  }
  WS_DestructionManager& destruction = pWorld->GetDestructionManager();
  // Each building as a bake registers it: by the prefab whose land covers
  // its cells, placed there. One that no prefab explains is registered by
  // the rectangle of its cells.
  WS_BuildingPrefabFinder finder;
  uint32_t uIndex = 0;
  bool abRegistered[256] = {};
  for (const uint8_t uID : ids) {
    // Passes over ids the grid cannot hold, repeated ids and ids without a cell. Id 0 goes the
    // same way, because cells with 0 were not counted and its box is still empty.
    if (uID >= 8 || abRegistered[uID] || aBounds[uID].iRight < 0) continue;
    abRegistered[uID] = true;
    const WS_BuildingPrefabFinder::Cells& b = aBounds[uID];
    std::string strWhat;
    if (WS_SGNodePrefabBuilding* pPrefab = finder.Find(*m_pState, uID, b, strWhat)) {
      // The id is set first, because RegisterBuilding reads it back from the prefab.
      pPrefab->SetBuildingID(uID);
      RegisterBuilding(uIndex, *pPrefab);
      if (WS_Building* pRecord = pWorld->GetBuildingManager().Get(uID)) TakeVehicleSpawns(*pPrefab, *pRecord);
      const XMatrix4f& matrix = pPrefab->GetWorldMatrix();
      WS_Report(20, "WS_Baker: building %u of the loaded world is the building prefab %s placed at (%g, %g)",
                static_cast<unsigned>(uID), strWhat.c_str(), static_cast<double>(matrix.m41),
                static_cast<double>(matrix.m42));
    } else {
      // Top-left corner in world units, y upwards.
      destruction.SetBuilding(uIndex, uID, static_cast<float>(b.iLeft - 4096), static_cast<float>(b.iTop + 1 - 2048),
                              static_cast<float>(b.iRight - b.iLeft + 1), static_cast<float>(b.iTop - b.iBottom + 1),
                              XMatrix4f::c_Identity);
      WS_Report(20,
                "WS_Baker: building %u of the loaded world is registered as the rectangle its cells cover (%d, %d, "
                "%d x %d): %s",
                static_cast<unsigned>(uID), b.iLeft - 4096, b.iTop + 1 - 2048, b.iRight - b.iLeft + 1,
                b.iTop - b.iBottom + 1, strWhat.c_str());
    }
    if (uIndex < WS_BUILDINGS_MAX) ++uIndex;
  }
  destruction.SetBuildingCount(uIndex);
}

void WS_Baker::CreateLayerGeometry() {
  for (uint32_t uLayer = WS_BakedLayer::WS_BAKEDLAYER_BG; uLayer <= WS_BakedLayer::WS_BAKEDLAYER_FG;
       ++uLayer) {
    WS_LayerGrid& grid = GetBakedLayer(uLayer)->GetGrid();
    if (grid.isInitialised()) grid.GetGeometry().Create(&grid, static_cast<int32_t>(uLayer));
  }
}

void WS_Baker::ForgetCellTextures() {
  for (uint32_t uLayer = WS_BakedLayer::WS_BAKEDLAYER_BG; uLayer <= WS_BakedLayer::WS_BAKEDLAYER_FG; ++uLayer)
    GetBakedLayer(uLayer)->GetGrid().ForgetTextures();
  // The bake pass's objects lived on that context too.
  if (m_pGpu) m_pGpu->ForgetContext();
}

// Writes the marker, the division version and five division values, seven u32s or 28 bytes, in
// exactly the order ReadLayerRecords takes them, followed by the layer's data. A change to one
// side needs the same change on the other.
bool WS_Baker::WriteLayerRecord(IXStream* pStream, const WS_BakeDivision& division, const uint8_t* pPicture,
                                WS_BakedLayer& layer) const {
  using namespace WS_BakedStream;
  if (!WriteU32(pStream, 1) || !WriteU32(pStream, kDivisionVersion) || !WriteU32(pStream, division.uWidth) ||
      !WriteU32(pStream, division.uHeight) || !WriteU32(pStream, division.uReserved) ||
      !WriteU32(pStream, division.uBakedLayer) || !WriteU32(pStream, division.uKind))
    return false;
  layer.SetDivision(division);
  return layer.SerialiseOutBaked(pStream, pPicture, *m_pState);
}

// A u32 count and then one byte an id, as the load reads it: buildings 1 and 4 give 02 00 00 00 01
// 04. With no buildings only the zero count is written, since WriteBytes accepts an empty write.
bool WS_Baker::WriteBuildingList(IXStream* pStream) const {
  using namespace WS_BakedStream;
  return WriteU32(pStream, static_cast<uint32_t>(m_BuildingIds.size())) &&
         WriteBytes(pStream, m_BuildingIds.data(), static_cast<uint32_t>(m_BuildingIds.size()));
}

// Writes the layers held in memory in the same layout a bake to a stream gives. apPictures may be
// null; otherwise it is indexed from 0, so each layer number has 1 taken off.
bool WS_Baker::SerialiseOutBakedWorld(IXStream* pStream, const uint8_t* const apPictures[3]) {
  using namespace WS_BakedStream;
  if (!WriteU32(pStream, kBakedWorldVersion) || !WriteU32(pStream, kLayerRecordCount)) return false;
  for (uint32_t uLayer = WS_BakedLayer::WS_BAKEDLAYER_BG; uLayer <= WS_BakedLayer::WS_BAKEDLAYER_FG; ++uLayer) {
    WS_BakeDivision division;
    division.uWidth = WS_BakingStates::kWidth;
    division.uHeight = WS_BakingStates::kHeight;
    division.uBakedLayer = uLayer;
    division.uKind = kKind_Layer;
    if (!WriteLayerRecord(pStream, division, apPictures ? apPictures[uLayer - 1] : nullptr, *GetBakedLayer(uLayer)))
      return false;
  }
  return WriteBuildingList(pStream);
}

// Takes world coordinates. Kind 1 answers the indestructible bit itself, to be tested against zero
// and not against 1; kind 2 answers the building id. Outside the grid both answer 0, the same as
// for an empty cell.
uint32_t WS_Baker::QueryState(int32_t x, int32_t y, uint32_t uKind) const {
  // The cast lets one comparison catch both ends: x = -4096 is column 0, while x = -4097 wraps to
  // 0xFFFFFFFF and fails the width test.
  const uint32_t uColumn = static_cast<uint32_t>(x + 4096);
  const uint32_t uRow = static_cast<uint32_t>(y + 2048);
  if (uColumn >= WS_BakingStates::kWidth || uRow >= WS_BakingStates::kHeight) return 0;
  switch (uKind) {
    case 1:
      return m_pState->Cell(uColumn, uRow) & WS_BakingStates::kIndestructibleBit;
    case 2:
      return (m_pState->Cell(uColumn, uRow) & WS_BakingStates::kBuildingBits) >> 3;
    case 0:
      QEB_ASSERT(false);
      return 0;
    default:
      QEB_ASSERT(0 && "Not Implemented");
      return 0;
  }
}

namespace WS_BakerImpl {
inline int32_t ClampTo(int32_t v, int32_t iMax) { return v < 0 ? 0 : (v > iMax ? iMax : v); }
// A sampling step of at least one cell, its sign kept.
inline float AtLeastOne(float fStep, bool bZeroIsNegative) {
  if (fStep < 0.0f || (bZeroIsNegative && fStep == 0.0f)) return fStep > -1.0f ? -1.0f : fStep;
  return fStep < 1.0f ? 1.0f : fStep;
}
}  // namespace WS_BakerImpl

// Looks at a spaced set of cells, in grid coordinates, for land and for anything indestructible.
// With 4 divisions, columns 0 to 10 give a step of 2.5 and the samples 0, 2, 5, 7 and 10. An
// indestructible cell between samples is not seen. The search stops at the first one it meets, so
// when the region is blocked the land answer covers only the cells sampled before that.
void WS_Baker::SampleRegion(int32_t iLeft, int32_t iRight, int32_t iTop, int32_t iBottom, uint32_t uDivisions,
                            bool* pbHasLand, bool* pbBlocked) const {
  using WS_BakerImpl::ClampTo;
  bool bHasLand = false;
  bool bBlocked = false;
  QEB_ASSERT(uDivisions != 0 && "Must have a number of divisions");
  QEB_ASSERT(iTop >= iBottom && "Top must be greater than or equal to bottom");
  QEB_ASSERT(iRight >= iLeft && "Left must be less than or equal to Right");
  const float fDivisions = static_cast<float>(uDivisions != 0 ? uDivisions : 1);
  const int32_t iLastColumn = static_cast<int32_t>(WS_BakingStates::kWidth) - 1;
  const int32_t iLastRow = static_cast<int32_t>(WS_BakingStates::kHeight) - 1;
  iLeft = ClampTo(iLeft, iLastColumn);
  iRight = ClampTo(iRight, iLastColumn);
  iTop = ClampTo(iTop, iLastRow);
  iBottom = ClampTo(iBottom, iLastRow);
  const float fStepX = WS_BakerImpl::AtLeastOne(static_cast<float>(iRight - iLeft) / fDivisions, false);
  const float fStepY = WS_BakerImpl::AtLeastOne(static_cast<float>(iBottom - iTop) / fDivisions, true);
  float fCarryX = 0.0f;
  for (int32_t iColumn = iLeft; iColumn <= iRight && !bBlocked;) {
    float fCarryY = 0.0f;
    for (int32_t iRow = iTop; iRow >= iBottom;) {
      const uint8_t uCell = m_pState->Cell(static_cast<uint32_t>(iColumn), static_cast<uint32_t>(iRow));
      if (uCell & WS_BakingStates::kIndestructibleBit) {
        bBlocked = true;
        break;
      }
      bHasLand |= (uCell & WS_BakingStates::kLandBit) != 0;
      // The fraction dropped by the cast is carried to the next step, so the samples keep their
      // average spacing. A step of -2.5 moves by -2, then -3, then -2 again. As the step is at
      // least one cell long, every round moves and the loop ends.
      fCarryY += fStepY;
      const int32_t iAdvance = static_cast<int32_t>(fCarryY);
      fCarryY -= static_cast<float>(iAdvance);
      iRow += iAdvance;
    }
    fCarryX += fStepX;
    const int32_t iAdvance = static_cast<int32_t>(fCarryX);
    fCarryX -= static_cast<float>(iAdvance);
    iColumn += iAdvance;
  }
  if (pbHasLand) *pbHasLand = bHasLand;
  if (pbBlocked) *pbBlocked = bBlocked;
}

// Tests every cell, unlike SampleRegion. The columns run from iX0 up to but not including iX1, the
// rows from just above iBottom up to and including iTop. With 3, 5, 10 and 8 it looks at columns 3
// and 4 in rows 9 and 10.
bool WS_Baker::IsIndestructibleInColumns(int32_t iX0, int32_t iX1, int32_t iTop, int32_t iBottom) const {
  using WS_BakerImpl::ClampTo;
  const int32_t iColumns = static_cast<int32_t>(WS_BakingStates::kWidth);
  const int32_t iRows = static_cast<int32_t>(WS_BakingStates::kHeight);
  // The column limits may reach the full width because iX1 is excluded; clamped to the last
  // column, that column would not be tested.
  iX0 = ClampTo(iX0, iColumns);
  iX1 = ClampTo(iX1, iColumns);
  iTop = ClampTo(iTop, iRows - 1);
  iBottom = ClampTo(iBottom, iRows - 1);
  for (int32_t iRow = iBottom + 1; iRow <= iTop; ++iRow)
    for (int32_t iColumn = iX0; iColumn < iX1; ++iColumn)
      if (m_pState->Cell(static_cast<uint32_t>(iColumn), static_cast<uint32_t>(iRow)) &
          WS_BakingStates::kIndestructibleBit)
        return true;
  return false;
}

void WS_Baker::GetLandAndIndestructible(uint32_t uColumn, uint32_t uRow, bool* pbLand, bool* pbIndestructible) const {
  uint32_t uLand = 0;
  uint32_t uIndestructible = 0;
  m_pState->GetCell(uColumn, uRow, &uLand, &uIndestructible, nullptr);
  if (pbLand) *pbLand = uLand != 0;
  if (pbIndestructible) *pbIndestructible = uIndestructible != 0;
}

// strFolder is written only on success and ends in a slash, so a file name can be appended
// directly. A folder that already exists is no error.
bool WS_Baker::GetDebugFolder(std::string& strFolder) {
  std::string strData;
  if (!sys::GetUserDataFolder("zarns", strData)) return false;
  std::error_code error;
  const std::string strDebug = strData + "/Debug/";
  std::filesystem::create_directories(strDebug, error);
  if (error || !std::filesystem::is_directory(strDebug, error)) return false;
  strFolder = strDebug;
  return true;
}

// A prefix such as maps/level1 becomes level1, and the suffix is added to it. A prefix that ends
// in a slash leaves no name and is refused.
bool WS_Baker::DebugPath(const char* pszPrefix, const char* pszSuffix, std::string& strPath) {
  if (pszPrefix == nullptr) return false;
  // Only the name: the pictures never land outside the debug folder.
  std::string strName(pszPrefix);
  const size_t uSlash = strName.find_last_of("/\\");
  if (uSlash != std::string::npos) strName.erase(0, uSlash + 1);
  if (strName.empty() || strName == "." || strName == "..") return false;
  std::string strFolder;
  if (!GetDebugFolder(strFolder)) return false;
  strPath = strFolder + strName + pszSuffix;
  return true;
}

// Fills four bytes a cell and sets only the third. With bSolidTest the collision manager is asked
// at the cell's world position, and without a world nothing counts as solid; otherwise bit 0x80 of
// the state cell decides. bGrid adds a line every 512 cells.
void WS_Baker::FillDebugPicture(uint8_t* pPixels, bool bSolidTest, bool bGrid) const {
  WS_System* pWorld = WS_System::PeekInstance();
  const WS_CollisionManager* pCollision = pWorld ? &pWorld->GetCollisionManager() : nullptr;
  const uint32_t uWidth = m_pState->GetWidth(), uHeight = m_pState->GetHeight();
  for (uint32_t r = 0; r < uHeight; ++r)
    for (uint32_t c = 0; c < uWidth; ++c) {
      bool bOn = bGrid && (c % 512u == 0 || r % 512u == 0);
      if (!bOn && bSolidTest)
        bOn = pCollision != nullptr &&
              pCollision->IsPixelSolid(static_cast<int32_t>(c) - 4096, static_cast<int32_t>(r) - 2048) != 0;
      if (!bOn && !bSolidTest) bOn = (m_pState->GetData()[r * uWidth + c] & 0x80u) != 0;
      uint8_t* p = pPixels + (static_cast<size_t>(r) * uWidth + c) * 4u;
      p[0] = p[1] = p[3] = 0;
      p[2] = bOn ? 254 : 0;
    }
}

bool WS_Baker::DumpCollisionBitmap(const char* pszPrefix) const {
  std::string strPath;
  if (WS_System::PeekInstance() == nullptr || !DebugPath(pszPrefix, "_INPUT_COLLISION.bmp", strPath)) return false;
  const uint32_t uWidth = m_pState->GetWidth(), uHeight = m_pState->GetHeight();
  const uint32_t uBytes = uWidth * uHeight * 4u;
  std::unique_ptr<uint8_t[]> pPixels(new uint8_t[uBytes]);
  FillDebugPicture(pPixels.get(), true, false);
  return WS_BakedLayer::WriteDebugBitmap(strPath.c_str(), pPixels.get(), uWidth, uHeight, uBytes);
}

bool WS_Baker::DumpCollidableBitmaps(const char* pszPrefix) const {
  std::string strNew, strOld;
  if (WS_System::PeekInstance() == nullptr || !DebugPath(pszPrefix, "_COLLIDABLE_NEW.bmp", strNew) ||
      !DebugPath(pszPrefix, "_COLLIDABLE_OLD.bmp", strOld))
    return false;
  const uint32_t uWidth = m_pState->GetWidth(), uHeight = m_pState->GetHeight();
  const uint32_t uBytes = uWidth * uHeight * 4u;
  std::unique_ptr<uint8_t[]> pPixels(new uint8_t[uBytes]);
  FillDebugPicture(pPixels.get(), true, true);
  // One buffer serves both pictures, so the first has to be written out before it is filled again.
  // The second is still written when the first fails.
  const bool bNew = WS_BakedLayer::WriteDebugBitmap(strNew.c_str(), pPixels.get(), uWidth, uHeight, uBytes);
  FillDebugPicture(pPixels.get(), false, true);
  const bool bOld = WS_BakedLayer::WriteDebugBitmap(strOld.c_str(), pPixels.get(), uWidth, uHeight, uBytes);
  return bNew && bOld;
}

// --- the bake ----------------------------------------------------------------------

namespace WS_BakerBakeImpl {

// Building textures drawn in the two building sub-passes borrow these priorities, 19 for the
// background tier and 20 for the middle one. Background textures also get the sort keys 1000,
// 1001, 1002 and so on, in the order they are visited.
constexpr int32_t kBuildingBgPriority = 19;
constexpr int32_t kBuildingMidPriority = 20;
constexpr float kBuildingSortBase = 1000.0f;

bool IsBuilding(const WS_SGNodeBase* pNode) { return pNode && pNode->GetID().Type == WS_TYPE_NODE_PREFAB_BUILDING; }

// For one texture node's draw, the world system's slot of the node's tier
// holds the bake layer (when the bake pass was found), and its own layer
// again afterwards.
class TierSlotOnBakeLayer {
 public:
  explicit TierSlotOnBakeLayer(int32_t iTier) : m_pWorld(WS_System::PeekInstance()), m_iSlot(iTier - 1) {
    SceneLayer* pBake = m_pWorld ? m_pWorld->GetSceneLayer(WS_BakeGpu::kSceneLayerSlot) : nullptr;
    // A null m_pWorld tells the destructor that no slot was changed and that there is nothing to
    // put back.
    if (pBake == nullptr) {
      m_pWorld = nullptr;
      return;
    }
    m_pOwn = m_pWorld->GetSceneLayer(m_iSlot);
    m_pWorld->SetSceneLayer(m_iSlot, pBake);
  }
  ~TierSlotOnBakeLayer() {
    if (m_pWorld) m_pWorld->SetSceneLayer(m_iSlot, m_pOwn);
  }
  TierSlotOnBakeLayer(const TierSlotOnBakeLayer&) = delete;
  TierSlotOnBakeLayer& operator=(const TierSlotOnBakeLayer&) = delete;

 private:
  WS_System* m_pWorld;
  int32_t m_iSlot;
  SceneLayer* m_pOwn = nullptr;
};

}  // namespace WS_BakerBakeImpl

void WS_Baker::UpdateBakeTarget() {
  if (m_iBakeTargetState >= kBakeFinished) return;
  // The steps (one a call) the world system drives. In a run that draws,
  // the first finds the bake pass and goes on to the last step (two calls
  // in all); the pass's target is made and bound at the first layer the
  // bake draws on the GPU, not here: most runs load a baked world and never
  // bake. A run that does not draw bakes on the CPU, in three calls: its
  // target lives in memory and needs no pass of the scene script.
  if (m_iBakeTargetState == 0 && !m_pGpu && WS_BakeGpu::IsAvailable()) {
    m_pGpu = std::make_unique<WS_BakeGpu>();
    m_pGpu->FindPass();
    m_iBakeTargetState = kBakeFinished - 1;
    return;
  }
  // After the GPU branch the state is one short of kBakeFinished, and m_pGpu now keeps that branch
  // from running again, so the next call ends the set-up here.
  ++m_iBakeTargetState;
}

// Only prepares a bake; the drawing starts with the first RenderStep. With a stream the layers are
// written to it, with null they are built in memory. The building manager is cleared before the
// kept ids are reserved again, and the header goes out first because the layer records follow
// straight after it.
bool WS_Baker::BeginBake(IXStream* pStream, ProgressFn progress, FinishedFn finished) {
  using namespace WS_BakedStream;
  if (!IsBakeTargetReady()) return false;
  WS_System* pWorld = WS_System::PeekInstance();
  m_bBakedWorldReady = false;
  m_bBakeInProgress = true;
  s_pBaking = this;
  m_pOutStream = pStream;
  if (pWorld) pWorld->GetBuildingManager().Clear();
  // The bake layer's slot again: a world reset since the set-up clears it.
  if (pWorld && m_pGpu && m_pGpu->IsReady()) pWorld->SetSceneLayer(WS_BakeGpu::kSceneLayerSlot, m_pGpu->GetLayer());
  if (pStream && (!WriteU32(pStream, kBakedWorldVersion) || !WriteU32(pStream, kLayerRecordCount)))
    m_bStatusGood = false;
  m_uRenderCount = 0;
  m_bPassEnabled = false;
  const bool bHeaderWritten = pStream == nullptr || m_bStatusGood;
  m_Progress = std::move(progress);
  m_Finished = std::move(finished);
  // The previous world's layers (and their cell textures) go.
  for (auto& entry : m_BakedLayers) entry.second->GetGrid().ReleaseTextures();
  Reset();
  // Reset has just set the status good, so the result of the header is put back.
  m_bStatusGood = bHeaderWritten;
  if (!m_pTarget) m_pTarget = std::make_unique<WS_BakeTarget>();
  m_pTarget->Clear();
  m_uLayersOnGpu = 0;
  m_pState->Clear();
  // Ids an earlier bake of the open level gave its buildings stay theirs:
  // the new ones are handed out around them.
  m_RefusedBuildings.clear();
  ReserveKeptBuildingIDs();
  m_Divisions.clear();
  const auto queue = [this](uint32_t uLayer, uint32_t uKind) {
    WS_BakeDivision division;
    division.uWidth = WS_BakingStates::kWidth;
    division.uHeight = WS_BakingStates::kHeight;
    division.uReserved = 0;
    division.uBakedLayer = uLayer;
    division.uKind = uKind;
    m_Divisions.push_back(division);
  };
  // The state comes before the layers because both building and writing a layer read the finished
  // grid. A clear before each drawn division keeps one picture out of the next.
  queue(3, kKind_Clear);
  queue(kStateLayer, kKind_State);
  queue(3, kKind_Clear);
  queue(WS_BakedLayer::WS_BAKEDLAYER_BG, kKind_Layer);
  queue(3, kKind_Clear);
  queue(WS_BakedLayer::WS_BAKEDLAYER_MID, kKind_Layer);
  queue(3, kKind_Clear);
  queue(WS_BakedLayer::WS_BAKEDLAYER_FG, kKind_Layer);
  queue(3, kKind_Clear);
  // Has to match the nine entries queued above. ProcessDivision takes the unsigned count of
  // remaining divisions from it, so a smaller number would wrap and spoil the progress fraction.
  m_uTotalDivisions = kDivisionCount;
  return !m_Divisions.empty() && m_bStatusGood;
}

// Call this until the queue is empty. The first call only draws; each later one first processes
// what the last call drew and then draws the new front. Five clears and the state take one round
// each and the three layers two, so 12 rounds of processing need 13 calls. Once the queue is empty
// the answer is false.
bool WS_Baker::RenderStep() {
  if (!IsBakeTargetReady() || m_Divisions.empty()) return false;
  if (m_bPassEnabled) m_bStatusGood &= ProcessDivision();
  if (!m_Divisions.empty()) {
    m_fBuildingSortKey = 0.0f;
    m_bStatusGood &= RenderDivision(m_Divisions.front());
    m_fBuildingSortKey = 0.0f;
  }
  return m_bStatusGood;
}

// Draws one division into the target; m_uRenderCount is 0 for a layer's first render and 1 for its
// second. The whole level is walked three times: once for the ordinary textures, then for the
// background textures of buildings, then for their middle textures. DrawTextureNode reads the two
// flags to know which walk it is in.
bool WS_Baker::RenderDivision(const WS_BakeDivision& division) {
  m_bPassEnabled = true;
  if (division.uKind == kKind_Clear) {
    if (m_uRenderCount == 0) m_pTarget->Clear();
    m_bTargetDrawnOnCpu = false;
    return true;
  }
  if (m_uRenderCount > 1) return true;
  // In a run that draws, a layer's pictures are drawn on the GPU into the
  // bake pass's target; its second render is read back whole. The land
  // state is always drawn on the CPU.
  const bool bLayerOnGpu =
      division.uKind == kKind_Layer && m_pGpu && m_pGpu->IsReady() && WS_BakeGpu::IsAvailable();
  // Each render of a layer division draws the whole picture again: the
  // target starts it clear, so the second render gives the same picture.
  // The GPU's read-back replaces the whole picture, so the target in memory
  // is cleared again only where the CPU drew into it.
  if (division.uKind == kKind_Layer && (!bLayerOnGpu || m_bTargetDrawnOnCpu)) m_pTarget->Clear();
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return true;
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  for (int iSubPass = 0; iSubPass < 3; ++iSubPass) {
    m_bBuildingBgSubPass = iSubPass == 1;
    m_bBuildingMidSubPass = iSubPass == 2;
    for (int32_t iList = 0; iList < WS_SceneGraph::kNumRenderLists; ++iList)
      for (WS_SGNodeBase* pNode = level.GetRenderListHead(iList); pNode; pNode = pNode->m_pNextInList)
        RenderNode(pNode, division, nullptr, 0.0f);
  }
  m_bBuildingBgSubPass = m_bBuildingMidSubPass = false;
  if (bLayerOnGpu) {
    // Only the second render hands over the pixel buffer, since ProcessDivision uses the picture
    // after that one. The layer is counted here too, and so once at most.
    const bool bReadBack = m_uRenderCount == 1;
    const bool bOnGpu = m_pTarget->FlushWith([this, bReadBack](const WS_BakeTarget& target, uint8_t* pPixels) {
      return m_pGpu->DrawPictures(target, bReadBack ? pPixels : nullptr);
    });
    m_bTargetDrawnOnCpu = !bOnGpu;
    if (bOnGpu && bReadBack) ++m_uLayersOnGpu;
    return true;
  }
  m_pTarget->Flush();
  m_bTargetDrawnOnCpu = true;
  return true;
}

// Walks a node and what hangs under it. A building is entered through its root and its children
// are followed as parts of that building. Any other prefab goes through its own render lists with
// no building passed on, so a prefab nested in a building is treated as ordinary land. An inactive
// or invisible node hides everything below it.
void WS_Baker::RenderNode(WS_SGNodeBase* pNode, const WS_BakeDivision& division,
                          WS_SGNodePrefabBuilding* pBuilding, float fSortKey) {
  using namespace WS_BakerBakeImpl;
  QEB_ASSERT(m_bPassEnabled && "m_pScenePass->IsEnabled()");
  if (pNode == nullptr || !pNode->IsActive() || pNode->IsInvisible()) return;
  if (IsBuilding(pNode)) {
    auto* pPrefab = static_cast<WS_SGNodePrefabBuilding*>(pNode);
    WS_SGNodeBase* pRoot = pPrefab->GetLocalSceneGraph().GetFirstRoot();
    QEB_ASSERT(pRoot && "Building scene graph didn't have a root node?!");
    if (pRoot) RenderNode(pRoot, division, pPrefab, fSortKey);
    return;
  }
  if (pNode->IsBakeable() && pNode->GetID().Type == WS_TYPE_NODE_TEXTURE)
    DrawTextureNode(pNode, division, pBuilding, fSortKey);
  if (auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(pNode)) {
    // A prefab without a depth of its own takes the one handed down: with 3.5 handed down, a Z of
    // 0 gives 3.5, while a Z of 2 stays 2.
    const float fZ = pPrefab->GetZ() == 0.0f && fSortKey != 0.0f ? fSortKey : pPrefab->GetZ();
    const WS_SceneGraph& local = pPrefab->GetLocalSceneGraph();
    for (int32_t iList = 0; iList < WS_SceneGraph::kNumRenderLists; ++iList)
      for (WS_SGNodeBase* pLocal = local.GetRenderListHead(iList); pLocal; pLocal = pLocal->m_pNextInList)
        RenderNode(pLocal, division, nullptr, fZ);
  } else if (pBuilding) {
    for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
      RenderNode(pChild, division, pBuilding, 0.0f);
  }
}

// Decides by division, sub-pass, tier and building whether a texture is drawn and how. The state
// division draws flat colours that BuildStates decodes; a layer division draws the texture itself.
// The sub-passes only concern building textures.
void WS_Baker::DrawTextureNode(WS_SGNodeBase* pNode, const WS_BakeDivision& division,
                               WS_SGNodePrefabBuilding* pBuilding, float fSortKey) {
  using namespace WS_BakerBakeImpl;
  auto* pTextureNode = static_cast<WS_SGNodeTexture*>(pNode);
  const int32_t iTier = pNode->GetTier();
  if (iTier < WS_TIER_BG || iTier > WS_TIER_FG) {
    m_bStatusGood = false;
    QEB_ASSERT(m_bStatusGood && "m_bStatusGood");
    return;
  }
  const TierSlotOnBakeLayer onBakeLayer(iTier);
  const WS_BakeTarget::Picture* pPicture = m_pTarget->GetNodePicture(*pTextureNode);
  if (pPicture == nullptr) return;
  // Priority and sort key are read from the node at this moment, so the branches below set them
  // before drawing and put the node in order again afterwards.
  const auto draw = [&](const WS_Colour& colour, WS_BakeTarget::Mode eMode) {
    m_pTarget->Queue(*pPicture, pNode->GetWorldMatrix(), pNode->GetBounds(), colour, eMode,
                     pNode->GetRenderPriority(), pNode->GetSortKey());
  };
  const auto flat = [&](const WS_Colour& colour, uint32_t uFlags) {
    pTextureNode->SetDrawFlags(uFlags);
    draw(colour, WS_BakeTarget::kMode_Flat);
    pTextureNode->SetDrawFlags(0);
  };
  const auto picture = [&]() {
    // These flags stay on the node after the draw, unlike those of a flat draw; FinishBake sets
    // them back to 0 for the level's texture nodes.
    pTextureNode->SetDrawFlags(m_uRenderCount == 0 ? kDrawFlags_FirstRender : kDrawFlags_SecondRender);
    draw(pNode->GetColour(), WS_BakeTarget::kMode_Picture);
  };
  const int32_t iPrevious = pNode->GetRenderPriority();
  if (division.uKind == kKind_State) {
    if (m_bBuildingBgSubPass) {
      if (iTier != WS_TIER_BG || !pBuilding) return;
      pNode->SetRenderPriority(kBuildingBgPriority, true);
      pNode->SetSortKey(m_fBuildingSortKey + kBuildingSortBase);
      m_fBuildingSortKey += 1.0f;
      flat({0.0f, 1.0f, 0.0f, 0.0f}, kDrawFlags_BuildingBg);
      pNode->SetRenderPriority(iPrevious, true);
      pNode->SetSortKey(fSortKey);
    } else if (m_bBuildingMidSubPass) {
      if (iTier != WS_TIER_MID || !pBuilding) return;
      pNode->SetRenderPriority(kBuildingMidPriority, true);
      flat({0.0f, 1.0f, 0.0f, 0.0f}, kDrawFlags_Flat);
      pNode->SetRenderPriority(iPrevious, true);
    } else {
      // The colour is a message to ConvertStateRows: red for indestructible, green for land, alpha
      // for the building id. A destructible middle texture of building 3 gives 0, 1, 0, 3/255. A
      // building's texture in another tier carries the id without land, and one with nothing to
      // say is not drawn.
      WS_Colour colour{0.0f, 0.0f, 0.0f, 0.0f};
      if (pBuilding) colour.a = static_cast<float>(TakeBuildingID(*pBuilding)) / 255.0f;
      if (iTier == WS_TIER_MID) {
        colour.r = pTextureNode->IsIndestructible() ? 1.0f : 0.0f;
        colour.g = 1.0f;
      }
      if (colour.r != 0.0f || colour.g != 0.0f || colour.b != 0.0f || colour.a != 0.0f)
        flat(colour, kDrawFlags_Flat);
    }
    return;
  }
  if (division.uKind == kKind_Layer) {
    const int32_t iLayer = static_cast<int32_t>(division.uBakedLayer);
    // A building's background textures appear twice: in the background layer through the ordinary
    // walk, where tier and layer agree, and here over the middle layer. Its middle textures wait
    // for the last walk, so they are queued after these.
    if (m_bBuildingBgSubPass) {
      if (iLayer != WS_BakedLayer::WS_BAKEDLAYER_MID || iTier != WS_TIER_BG || !pBuilding) return;
      pNode->SetRenderPriority(kBuildingBgPriority, true);
      pNode->SetSortKey(m_fBuildingSortKey + kBuildingSortBase);
      m_fBuildingSortKey += 1.0f;
      picture();
      pNode->SetRenderPriority(iPrevious, true);
      pNode->SetSortKey(fSortKey);
    } else if (m_bBuildingMidSubPass) {
      if (iLayer != WS_BakedLayer::WS_BAKEDLAYER_MID || iTier != WS_TIER_MID || !pBuilding) return;
      pNode->SetRenderPriority(kBuildingMidPriority, true);
      pNode->SetSortKey(fSortKey);
      picture();
      pNode->SetRenderPriority(iPrevious, true);
    } else if (iTier == iLayer && !(iLayer == WS_BakedLayer::WS_BAKEDLAYER_MID && pBuilding)) {
      pNode->SetSortKey(fSortKey);
      picture();
    }
    return;
  }
  QEB_ASSERT(0 && "Not Implemented");
}

// Gives a building its id when its first texture is drawn in the state division, and lists the id
// for the output. A building turned away is remembered, so its other textures neither ask for an
// id again nor repeat the warning; 0 makes them ordinary land.
uint8_t WS_Baker::TakeBuildingID(WS_SGNodePrefabBuilding& building) {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return building.GetBuildingID();
  WS_BuildingManager& buildings = pWorld->GetBuildingManager();
  if (std::find(m_RefusedBuildings.begin(), m_RefusedBuildings.end(), &building) != m_RefusedBuildings.end()) return 0;
  uint32_t uID = building.GetBuildingID();
  // Each building is listed once a bake, whether its id is new or was
  // kept from an earlier bake of the level (BeginBake reserved those).
  if (uID != 0 && std::find(m_BuildingIds.begin(), m_BuildingIds.end(), uID) != m_BuildingIds.end()) return uID;
  if (uID == 0) {
    const int32_t iID = buildings.Add(0);
    if (iID <= 0) return 0;
    uID = static_cast<uint32_t>(iID);
  }
  // The land-state grid holds ids 0 to 6: a building past them stays out
  // of the land, the building tables and the file.
  if (uID >= WS_BUILDINGS_MAX) {
    QEB_ASSERT(uID < WS_BUILDINGS_MAX && "uIo < WS_BUILDINGS_MAX");
    WSRM_InternalWarn("WS_Baker::RenderNode --> Building id %u is past the %u buildings a level holds: not baked",
                      uID, WS_BUILDINGS_MAX - 1);
    buildings.Remove(uID);
    building.SetBuildingID(0);
    m_RefusedBuildings.push_back(&building);
    return 0;
  }
  m_BuildingIds.push_back(static_cast<uint8_t>(uID));
  if (WS_Building* pRecord = buildings.Get(uID)) TakeVehicleSpawns(building, *pRecord);
  building.SetBuildingID(static_cast<uint8_t>(uID));
  return uID;
}

// Must follow the clearing of the building manager, which would drop the reservations again. Ids
// out of range are passed over, as is one already reserved through another node.
void WS_Baker::ReserveKeptBuildingIDs() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return;
  WS_BuildingManager& buildings = pWorld->GetBuildingManager();
  WS_VisitNodesOfType(WS_TYPE_NODE_PREFAB_BUILDING, &pWorld->GetLevelSceneGraph(), [&](WS_SGNodeBase* pNode) {
    const uint32_t uID = static_cast<WS_SGNodePrefabBuilding*>(pNode)->GetBuildingID();
    if (uID != 0 && uID < WS_BUILDINGS_MAX && buildings.Get(uID) == nullptr) buildings.Add(uID);
  });
}

// The layers hold this as a bare function without a baker, so the one at work is found through
// s_pBaking. While no bake runs, as in a load, it does nothing.
void WS_Baker::OnConversionProgress() {
  if (s_pBaking && s_pBaking->m_Progress) s_pBaking->m_Progress(0.0f, s_pBaking->m_bStatusGood, false);
}

void WS_Baker::Ping(float fFraction, bool bStatePassDone) {
  if (m_Progress) m_Progress(fFraction, m_bStatusGood, bStatePassDone);
}

// std::thread throws when the system cannot start a thread; here that becomes false, so
// BuildStates can still wait for the workers already running.
bool WS_Baker::StartThread(std::thread& rHandle, std::function<void()> work) {
  try {
    rHandle = std::thread(std::move(work));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

namespace {

// The state pass's worker threads: empty between passes.
std::thread g_aStateWorkers[WS_Baker::kStateWorkers];

// Rows [uFirst, uEnd) of the state picture into the grid's cells. Each
// band writes only its own rows, so the bands run side by side and the grid
// is the same whichever ends first. Returns how many cells named a building
// past the grid's three bits.
uint32_t ConvertStateRows(const uint8_t* pPicture, uint8_t* pCells, uint32_t uFirst, uint32_t uEnd) {
  uint32_t uClipped = 0;
  for (uint32_t uRow = uFirst; uRow < uEnd; ++uRow) {
    for (uint32_t uColumn = 0; uColumn < WS_BakingStates::kWidth; ++uColumn) {
      const size_t uCell = static_cast<size_t>(uRow) * WS_BakingStates::kWidth + uColumn;
      const uint8_t* p = pPicture + uCell * 4;
      uint32_t uBuilding = p[3];
      if (uBuilding >= WS_BUILDINGS_MAX) {
        // More buildings than the grid's three bits hold: the cell keeps
        // its land and loses the id.
        ++uClipped;
        uBuilding = 0;
      }
      // With bytes 0, 255, any, 5 the cell becomes 5 << 3 = 40 plus the land bit. Any nonzero red
      // or green counts, so a colour need not come through at full strength.
      pCells[uCell] = static_cast<uint8_t>((uBuilding << 3) | (p[0] != 0 ? WS_BakingStates::kIndestructibleBit : 0) |
                                           (p[1] != 0 ? WS_BakingStates::kLandBit : 0));
    }
  }
  return uClipped;
}

}  // namespace

// Turns the drawn state picture into the grid, with the rows split among worker threads, and then
// rebuilds the collision from it. The workers write to the grid and to counters on this stack
// frame, so all that started must end before it returns, also when a later one fails to start.
bool WS_Baker::BuildStates(const uint8_t* pPicture) {
  uint8_t* pCells = m_pState->GetData();
  uint32_t auClipped[kStateWorkers] = {};
  // Rounded up so that no row is left over: 10 rows for 4 workers give bands of 3, 3, 3 and 1, the
  // last cut short at the height.
  constexpr uint32_t kBand = (WS_BakingStates::kHeight + kStateWorkers - 1) / kStateWorkers;
  bool bStarted = true;
  for (uint32_t i = 0; i < kStateWorkers && bStarted; ++i) {
    const uint32_t uFirst = i * kBand, uEnd = std::min(WS_BakingStates::kHeight, uFirst + kBand);
    uint32_t* pClipped = &auClipped[i];
    bStarted = s_pfnStartWorker(g_aStateWorkers[i], [=] { *pClipped = ConvertStateRows(pPicture, pCells, uFirst, uEnd); });
  }
  // Every worker that started is waited for, and only those: a handle that
  // never held a thread is not joined.
  for (std::thread& worker : g_aStateWorkers)
    if (worker.joinable()) worker.join();
  if (!bStarted) {
    QEB_ASSERT(0 && "m_threadHandle > 0");
    return false;
  }
  uint32_t uClipped = 0;
  for (const uint32_t u : auClipped) uClipped += u;
  QEB_ASSERT(uClipped == 0 && "uIo < WS_BUILDINGS_MAX");
  // The pass's pings, as many as one cell at a time would have made: the
  // counter carries over between bakes.
  const uint64_t uCounted = uint64_t{s_uCellCounter} + uint64_t{WS_BakingStates::kWidth} * WS_BakingStates::kHeight;
  // With kCellsPerPing at 99, a counter of 30 and 250 cells make 280: two pings, and 80 carried
  // over. The pings are sent after the workers have ended, so the callback runs on the calling
  // thread only.
  const uint64_t uPings = uCounted / (uint64_t{kCellsPerPing} + 1);
  s_uCellCounter = static_cast<uint32_t>(uCounted % (uint64_t{kCellsPerPing} + 1));
  for (uint64_t i = 0; i < uPings; ++i)
    if (m_Progress) m_Progress(0.0f, true, false);
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    WS_CollisionManager& collision = pWorld->GetCollisionManager();
    collision.Release();
    collision.BuildFromStates(*m_pState);
  }
  return true;
}

// Two worlds with the same land give the same number, which lets a bake be compared with another.
// Without a world or a packed land state only the grid is counted, so digests compare only when
// both were taken in the same situation.
uint64_t WS_Baker::GetLandStateDigest() const {
  // FNV-1a over the land-state grid, then the collision manager's packed
  // land state.
  uint64_t uHash = WS_LandHash::Add(WS_LandHash::kStart, m_pState->GetData(),
                                    static_cast<size_t>(WS_BakingStates::kWidth) * WS_BakingStates::kHeight);
  if (WS_System* pWorld = WS_System::PeekInstance())
    if (const uint8_t* pLand = std::as_const(pWorld->GetCollisionManager()).GetLandState())
      uHash = WS_LandHash::Add(uHash, pLand, WS_CollisionManager::kLandStateBytes);
  return uHash;
}

void WS_Baker::ReportBake() const {
  WS_System* pWorld = WS_System::PeekInstance();
  const uint32_t uSolid = pWorld ? pWorld->GetCollisionManager().GetSolidPixelCount() : 0;
  WS_Report(20,
            "WS_Baker: baked with %u of 3 layer pictures drawn on the GPU through the bake pass, the land state on "
            "the CPU: %u land pixels, land-state digest %016llx",
            m_uLayersOnGpu, uSolid, static_cast<unsigned long long>(GetLandStateDigest()));
}

// Handles the picture that the last RenderDivision left in the target and removes its division
// from the queue. A layer's first render is not used: the division stays at the front and is drawn
// once more.
bool WS_Baker::ProcessDivision() {
  if (m_Divisions.empty()) return false;
  const WS_BakeDivision division = m_Divisions.front();
  if (division.uKind == kKind_Layer) {
    if (++m_uRenderCount < 2) return true;  // drawn again next frame
    // Back to 0 for the next division; the clear that follows only empties the target at a count
    // of 0.
    m_uRenderCount = 0;
  }
  bool bStatePassDone = false;
  bool bStatus = true;
  const uint8_t* pPicture = m_pTarget->GetPixels();
  WS_System* pWorld = WS_System::PeekInstance();
  switch (division.uKind) {
    case kKind_State:
      bStatus &= BuildStates(pPicture);
      bStatePassDone = true;
      break;
    case kKind_Layer:
      if (m_pOutStream) {
        // A bake to a stream goes through a temporary layer, so the baker's own layers stay empty
        // and only one layer's data is held at a time.
        WS_BakedLayer layer;
        layer.SetProgressFn(&WS_Baker::OnConversionProgress);
        bStatus &= WriteLayerRecord(m_pOutStream, division, pPicture, layer);
      } else if (WS_BakedLayer* pLayer = GetBakedLayer(division.uBakedLayer)) {
        pLayer->SetDivision(division);
        bStatus &= pLayer->BuildFromPicture(pPicture, *m_pState);
        const bool bEditing = pWorld && pWorld->IsEditorMode();
        if (!bEditing && WS_RenderData::IsDrawingEnabled() && pLayer->GetGrid().isInitialised())
          pLayer->GetGrid().GetGeometry().Create(&pLayer->GetGrid(), static_cast<int32_t>(division.uBakedLayer));
      }
      break;
    case kKind_Clear:
      break;
    default:
      QEB_ASSERT(0 && "WS_BAKER :: NOT IMPLEMENTED");
      break;
  }
  m_bStatusGood &= bStatus;
  QEB_ASSERT(m_bStatusGood && "m_bStatusGood");
  m_bPassEnabled = false;
  // Removed before the ping, so the fraction includes this division: after the opening clear and
  // the state it is 2/9. The last ping of 1 goes out before FinishBake runs.
  m_Divisions.pop_front();
  const auto uRemaining = static_cast<uint32_t>(m_Divisions.size());
  Ping(static_cast<float>(m_uTotalDivisions - uRemaining) / static_cast<float>(m_uTotalDivisions), bStatePassDone);
  if (m_Divisions.empty()) FinishBake();
  return m_bStatusGood;
}

// Ends the bake once the queue is empty. The building list is written last because its ids were
// handed out during the state division, and the load expects it after the layer records.
bool WS_Baker::FinishBake() {
  m_bBakeInProgress = false;
  if (s_pBaking == this) s_pBaking = nullptr;
  const bool bToStream = m_pOutStream != nullptr;
  if (m_pOutStream && !WriteBuildingList(m_pOutStream)) m_bStatusGood = false;
  m_pOutStream = nullptr;
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld) {
    WS_DestructionManager& destruction = pWorld->GetDestructionManager();
    uint32_t uIndex = 0;
    // Registers the buildings the bake has drawn, with the same test for inactive and invisible
    // nodes as RenderNode. A refused building gets no entry and uses up no index, so the entries
    // stay without gaps.
    WS_VisitNodesOfType(WS_TYPE_NODE_PREFAB_BUILDING, &pWorld->GetLevelSceneGraph(), [&](WS_SGNodeBase* pNode) {
      if (!pNode->IsActive() || pNode->IsInvisible()) return;
      if (std::find(m_RefusedBuildings.begin(), m_RefusedBuildings.end(), pNode) != m_RefusedBuildings.end()) return;
      QEB_ASSERT(uIndex < WS_BUILDINGS_MAX && "uBuildingIndex < WS_BUILDINGS_MAX");
      if (uIndex >= WS_BUILDINGS_MAX) return;
      RegisterBuilding(uIndex, *static_cast<WS_SGNodePrefabBuilding*>(pNode));
      ++uIndex;
    });
    destruction.SetBuildingCount(uIndex);
  }
  // The list holds plain node pointers, which must not outlast the bake: the level may change or
  // free its nodes afterwards.
  m_RefusedBuildings.clear();
  ReportBake();
  // The land state and the layers are built: the target's memory goes, and
  // the pictures' textures with it. A level baked in memory is played at
  // once, with its water.
  if (m_pGpu) m_pGpu->ReleasePictures();
  m_pTarget.reset();
  if (pWorld && !bToStream) WS_BakerImpl::ShowWater(*pWorld);
  // Runs before m_bBakedWorldReady is set, which BeginBake cleared, so the callback cannot yet
  // count on a world marked ready. The status it gets already includes the writing of the building
  // list.
  if (m_Finished) m_Finished(m_bStatusGood);
  if (pWorld)
    WS_VisitNodesOfType(WS_TYPE_NODE_TEXTURE, &pWorld->GetLevelSceneGraph(), [](WS_SGNodeBase* pNode) {
      static_cast<WS_SGNodeTexture*>(pNode)->SetDrawFlags(0);
    });
  m_bBakedWorldReady = true;
  return m_bStatusGood;
}
