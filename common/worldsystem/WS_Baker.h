// The baked world of a level: three landscape layers (background, middle,
// foreground), the land-state grid and the building ids. Loading a baked
// world's terrain section rebuilds all of them and the collision manager's
// land state; the layer writer writes that section from pictures in
// memory. The grid answers the game's point and region queries. Main thread
// loads; the logic thread reads while no load runs.
//
// World units: x -4096..4095, y -2048..2047; grid column x + 4096, row
// y + 2048, row 0 at the bottom.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/worldsystem/WS_BakedLayer.h"
#include "common/worldsystem/WS_BakingStates.h"

class IXStream;
class WS_BakeGpu;
class WS_BakeTarget;
class WS_Building;
class WS_SGNodeBase;
class WS_SGNodePrefabBuilding;

class WS_Baker {
 public:
  static constexpr uint32_t kBakedWorldVersion = 6;
  static constexpr uint32_t kLayerRecordCount = 3;
  static constexpr uint32_t kDivisionVersion = 3;
  // The bake target's state once it is set up: bakes start only then.
  static constexpr int32_t kBakeFinished = 3;
  static constexpr uint32_t kDivisionCount = 9;
  // Division kinds.
  static constexpr uint32_t kKind_State = 1;
  static constexpr uint32_t kKind_Layer = 2;
  static constexpr uint32_t kKind_Clear = 3;
  // The layer number the state pass carries.
  static constexpr uint32_t kStateLayer = 4;
  // Draw flags of the bake's draws.
  static constexpr uint32_t kDrawFlags_BuildingBg = 0x8000;
  static constexpr uint32_t kDrawFlags_Flat = 1024;
  static constexpr uint32_t kDrawFlags_FirstRender = 128;
  static constexpr uint32_t kDrawFlags_SecondRender = 256;
  // The state pass pings the progress callable once every this many cells
  // and one.
  static constexpr uint32_t kCellsPerPing = 100000;
  // The state pass converts the picture on this many worker threads, a
  // band of rows each, and joins every one it started before it returns.
  static constexpr uint32_t kStateWorkers = 4;

  // (fraction done, status good, state pass done) after each division and
  // during long conversions.
  using ProgressFn = std::function<void(float, bool, bool)>;
  // (status good) once, at the end of the bake.
  using FinishedFn = std::function<void(bool)>;

  // Where the bake draws, said once at start-up.
  static const char* GetDrawingNote() {
    return "WS_Baker: the bake draws one division a frame; in a run that draws, the layer pictures are drawn on "
           "the GPU through the bake pass's 8192 x 4096 target and read back, and on the CPU in one that does not; "
           "the land state is drawn on the CPU in every run, so every machine plays the same land";
  }
  static const char* GetBakedWorldExtension() { return "bkw"; }

  WS_Baker();
  ~WS_Baker();
  WS_Baker(const WS_Baker&) = delete;
  WS_Baker& operator=(const WS_Baker&) = delete;

  void Reset();
  // Between worlds: the layers' cells forgotten, then Reset.
  void ReleaseLayers();

  // The bake target's state: 0 to 3, advanced by UpdateBakeTarget (one
  // step a call) once in the baker's life.
  int32_t GetBakeState() const { return m_iBakeTargetState; }
  bool IsBakeTargetReady() const { return m_iBakeTargetState == kBakeFinished; }
  bool IsReady() const { return IsBakeTargetReady(); }
  void UpdateBakeTarget();
  // Starts a bake of the world system's level scene graph: to section 1 of
  // a baked world through the stream, or in memory without one. False (and
  // nothing done) before the bake target is ready; else whether divisions
  // were queued with the status good.
  bool BeginBake(IXStream* pStream, ProgressFn progress, FinishedFn finished);
  // The in-memory bake that the loading screen starts.
  bool StartBake(ProgressFn progress, FinishedFn finished) {
    return BeginBake(nullptr, std::move(progress), std::move(finished));
  }
  // One frame of a bake: processes the division drawn last frame, draws the
  // next. False when no bake runs or the status went bad.
  bool RenderStep();
  bool HasQueuedWork() const { return m_bBakeInProgress && !m_Divisions.empty(); }
  // The layers' conversion ping (every 101 rows): the running bake's
  // progress callable hears (0, status, false).
  static void OnConversionProgress();
  bool IsBakeInProgress() const { return m_bBakeInProgress; }
  uint32_t GetTotalDivisions() const { return m_uTotalDivisions; }
  const std::deque<WS_BakeDivision>& GetDivisions() const { return m_Divisions; }

  // Reads the terrain section (stream at its start). A section of another
  // version or with fewer than three layer records clears the status but
  // still loads; a layer block that cannot be placed refuses the section
  // (false, no world ready).
  bool SerialiseInBakedWorld(IXStream* pStream);
  // Writes the terrain section: the three layers from the pictures
  // (background, middle, foreground; each 8192 x 4096 RGBA, bottom row
  // first, null for an empty layer) over this baker's land-state grid,
  // then the building ids.
  bool SerialiseOutBakedWorld(IXStream* pStream, const uint8_t* const apPictures[3]);

  // The three layers' geometry over their cells (drawn runs only; a
  // loaded world gets it at once).
  void CreateLayerGeometry();
  // The render context the cells' textures lived on is gone (see
  // WS_LayerGrid::ForgetTextures), and the bake pass's objects with it.
  void ForgetCellTextures();
  // Reads the cells' pictures again from section 1 of the world the layers
  // were loaded from and gives each stored cell a texture on the current
  // context; the grids, the land state and the buildings stay as they are.
  // Refused (false, cells left without textures) when the section is not
  // the one the layers hold.
  bool ReloadCellTextures(IXStream* pStream);
  // Where the loaded world's cells can be read again (the game's baked
  // file); null when they cannot. ReloadCellTexturesFromSource asks it.
  using CellSourceFn = bool (*)(WS_Baker& baker);
  static void SetCellSource(CellSourceFn pfnSource) { s_pfnCellSource = pfnSource; }
  // Starts one worker of the state pass on the handle: false when no thread
  // could be made (the handle is then left empty). Null restores the
  // default, a system thread.
  using StartWorkerFn = bool (*)(std::thread& rHandle, std::function<void()> work);
  static void SetWorkerStarter(StartWorkerFn pfnStart) { s_pfnStartWorker = pfnStart ? pfnStart : &StartThread; }
  static bool StartThread(std::thread& rHandle, std::function<void()> work);
  static CellSourceFn GetCellSource() { return s_pfnCellSource; }
  bool ReloadCellTexturesFromSource();

  uint32_t QueryState(int32_t x, int32_t y, uint32_t uKind) const;
  void SampleRegion(int32_t iLeft, int32_t iRight, int32_t iTop, int32_t iBottom, uint32_t uDivisions,
                    bool* pbHasLand, bool* pbBlocked) const;
  bool IsIndestructibleInColumns(int32_t iX0, int32_t iX1, int32_t iTop, int32_t iBottom) const;
  void GetLandAndIndestructible(uint32_t uColumn, uint32_t uRow, bool* pbLand, bool* pbIndestructible) const;

  // Debug pictures of the land state, 8192 x 4096 32-bit BMPs (byte 2 =
  // 254 where a point counts) in the user's debug folder, named after the
  // prefix's file name (a folder part is dropped): prefix +
  // "_INPUT_COLLISION.bmp" shows the collision manager's solid test;
  // prefix + "_COLLIDABLE_NEW.bmp" the same test and prefix +
  // "_COLLIDABLE_OLD.bmp" the grid's land bit, both with a grid line every
  // 512 units. False without a world system, a folder or a usable name, or
  // when a write fails.
  bool DumpCollisionBitmap(const char* pszPrefix) const;
  bool DumpCollidableBitmaps(const char* pszPrefix) const;
  // "<the user's data folder>/Debug/", made when missing.
  static bool GetDebugFolder(std::string& strFolder);

  bool IsStatusGood() const { return m_bStatusGood; }
  // How many layer pictures of the last bake were drawn on the GPU (0 to
  // 3; 0 in a run that does not draw).
  uint32_t GetLayersDrawnOnGpu() const { return m_uLayersOnGpu; }
  // The bake's GPU side (null in a run that has not drawn at its set-up).
  const WS_BakeGpu* GetBakeGpu() const { return m_pGpu.get(); }
  // A digest of the land-state grid and the collision manager's packed
  // land state: drawn and headless bakes of a level give the same.
  uint64_t GetLandStateDigest() const;
  bool IsBakedWorldReady() const { return m_bBakedWorldReady; }
  WS_BakedLayer* GetBakedLayer(uint32_t uLayer) const;
  WS_BakingStates& GetStates() { return *m_pState; }
  const WS_BakingStates& GetStates() const { return *m_pState; }
  // Building ids handed out (in that order) for the next written section.
  std::vector<uint8_t>& GetBuildingIds() { return m_BuildingIds; }

 private:
  // With bTexturesOnly each layer's block only gives its cells textures
  // again (ReloadCellTextures).
  bool ReadLayerRecords(IXStream* pStream, uint32_t uVersion, uint32_t uCount, bool bTexturesOnly = false);
  static inline CellSourceFn s_pfnCellSource = nullptr;
  static inline StartWorkerFn s_pfnStartWorker = &StartThread;
  // Registers each listed building (file order, first listing only) that
  // has cells in the grid with the destruction manager, under the running
  // index, as a bake registers it: by the building prefab whose land covers
  // exactly its cells (WS_BuildingPrefabFinder), placed there, which also
  // gives the building its vehicle-spawn permission; a building no prefab
  // explains is registered as the rectangle of its cells, and each is
  // named in the log. Then sets the building count.
  void RegisterBuildingRegions(const std::vector<uint8_t>& ids) const;
  // The building's registration with the destruction manager under the
  // index: its id, its prefab's bounds (GetLocalBounds) and world matrix.
  static void RegisterBuilding(uint32_t uIndex, WS_SGNodePrefabBuilding& building);
  // The building record may place vehicles where the prefab's root says.
  static void TakeVehicleSpawns(const WS_SGNodePrefabBuilding& building, WS_Building& record);
  // The dump's full path for the prefix and suffix; false when unusable.
  static bool DebugPath(const char* pszPrefix, const char* pszSuffix, std::string& strPath);
  // Fills the picture (8192 x 4096 x 4 bytes): byte 2 = 254 where the
  // collision manager's solid test holds (bSolidTest) or the grid's land
  // bit is set, and on the grid lines when bGrid.
  void FillDebugPicture(uint8_t* pPixels, bool bSolidTest, bool bGrid) const;

  // One layer record of the terrain section: the division, then the
  // layer's block from the picture.
  bool WriteLayerRecord(IXStream* pStream, const WS_BakeDivision& division, const uint8_t* pPicture,
                        WS_BakedLayer& layer) const;
  bool WriteBuildingList(IXStream* pStream) const;
  // The bake.
  bool RenderDivision(const WS_BakeDivision& division);
  void RenderNode(WS_SGNodeBase* pNode, const WS_BakeDivision& division, WS_SGNodePrefabBuilding* pBuilding,
                  float fSortKey);
  void DrawTextureNode(WS_SGNodeBase* pNode, const WS_BakeDivision& division, WS_SGNodePrefabBuilding* pBuilding,
                       float fSortKey);
  // The building's id for this bake: a new one, or the one an earlier
  // bake gave it; listed once. 0 (reported) past the ids the grid holds.
  uint8_t TakeBuildingID(WS_SGNodePrefabBuilding& building);
  // Reserves in the building manager the ids the level's building prefabs
  // kept from an earlier bake.
  void ReserveKeptBuildingIDs();
  bool ProcessDivision();
  // The land-state grid from the state picture, then the collision
  // manager's land state from the grid. False when a worker could not be
  // started: the grid is then incomplete and the land state left as it was.
  bool BuildStates(const uint8_t* pPicture);
  bool FinishBake();
  // Names where the layers were drawn, the land pixels and the digest.
  void ReportBake() const;
  void Ping(float fFraction, bool bStatePassDone);

  int32_t m_iBakeTargetState = 0;
  // Cells since the state pass's last ping, carried over between bakes.
  static inline uint32_t s_uCellCounter = 0;
  // The baker whose bake runs (one at a time), for the conversion ping.
  static inline WS_Baker* s_pBaking = nullptr;

  bool m_bStatusGood = true;
  bool m_bBakedWorldReady = false;
  bool m_bBakeInProgress = false;
  bool m_bPassEnabled = false;
  bool m_bBuildingBgSubPass = false;
  bool m_bBuildingMidSubPass = false;
  float m_fBuildingSortKey = 0.0f;
  uint32_t m_uTotalDivisions = 0;
  uint32_t m_uRenderCount = 0;
  ProgressFn m_Progress;
  FinishedFn m_Finished;
  std::deque<WS_BakeDivision> m_Divisions;
  IXStream* m_pOutStream = nullptr;
  std::unique_ptr<WS_BakeTarget> m_pTarget;
  // The bake pass on the GPU (a run that draws); null in one that does not.
  std::unique_ptr<WS_BakeGpu> m_pGpu;
  uint32_t m_uLayersOnGpu = 0;
  // The target in memory holds draws of the CPU since its last clear.
  bool m_bTargetDrawnOnCpu = false;
  std::map<uint32_t, std::unique_ptr<WS_BakedLayer>> m_BakedLayers;
  std::unique_ptr<WS_BakingStates> m_pState;
  std::vector<uint8_t> m_BuildingIds;
  // Buildings of this bake past the ids the grid holds: never registered.
  std::vector<const WS_SGNodeBase*> m_RefusedBuildings;
};
