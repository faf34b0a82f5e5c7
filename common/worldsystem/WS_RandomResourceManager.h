// The random generator's store: per theme one database of ready pieces per
// random group (a random-group prefab), the list of every piece handed out
// and not given back, and the queue of the theme's textures still to be
// finished. It answers the generator's placement questions: does a new
// piece meet an exclusion zone, which of a piece's variants has been used
// least, and what of older pieces a new one covers.
//
// Used by the generator's worker while it generates and by the main thread
// for theme loading, texture finishing and clearing; the generator's state
// keeps the two apart. The working lists are process-wide.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/worldsystem/WS_IRandomInformationProvider.h"
#include "common/worldsystem/WS_RandomResourceDatabase.h"

class WS_SGNodeBase;
class WS_SGNodePrefabRandom;
class WS_SGNodeTexture;
class WSRM_Resource;

// The editor's view, told after a clear.
class WS_IRandomResourceListener {
 public:
  virtual ~WS_IRandomResourceListener() = default;
  virtual void OnRandomResourcesChanged(int32_t iReason) = 0;
};

// Group entries are compared by file name alone, byte by byte.
struct WS_RandomResourceDefLess {
  bool operator()(const WS_RandomResourceDef& a, const WS_RandomResourceDef& b) const;
};

class WS_RandomResourceManager {
 public:
  using GroupMap = std::map<WS_RandomResourceDef, WS_RandomResourceDatabase, WS_RandomResourceDefLess>;
  // Milliseconds of texture finishing per step.
  static constexpr uint32_t kFinaliseSliceMs = 20;
  static constexpr uint32_t kPlacedReserve = 500;
  // Capacity of each working list.
  static constexpr uint32_t kWorkingListSize = 100;
  // The use count of a variant that a unique piece shows.
  static constexpr int32_t kUniqueCount = 9999;

  WS_RandomResourceManager();
  // The templates go with the manager; handed-out pieces belong to the
  // scene graph they live in.
  ~WS_RandomResourceManager();
  WS_RandomResourceManager(const WS_RandomResourceManager&) = delete;
  WS_RandomResourceManager& operator=(const WS_RandomResourceManager&) = delete;

  // Finds or makes the theme's group map and queues every template's
  // textures; a synchronous load finishes them after each group.
  void LoadTheme(const char* pszTheme, bool bSynchronous);
  // False at once for an empty queue; otherwise finishes textures from the
  // back of the queue until 20 ms have gone (the clock read before each)
  // and answers true.
  bool FinaliseStep();
  // Hand out (bQueueOnly false, bBuild false), build only (true, -, true),
  // build and queue (true, true, true), queue an existing entry's textures
  // (true, -, false) or build then hand out (false, -, true).
  WS_SGNodePrefabRandom* CreateRandomNode(const char* pszTheme, const WS_RandomResourceDef& def, bool bQueueOnly,
                                          bool bQueueTextures, bool bBuild);
  // The step's record, or, when it names no file, the branch's own pick.
  WS_RandomResourceDef SelectResourceDef(const WS_RandomResourceDef& step, WS_SGNodeBase* pBranch) const;
  // A placed piece leaves the list and goes back to its database (which
  // deletes it); a piece not in the list is left alone.
  void ReleaseNode(const char* pszTheme, const WS_RandomResourceDef& def, WS_SGNodeBase* pPiece);
  // Every database gives back all its pieces; the list empties and the
  // listener is told.
  void ClearPlacedNodes();
  void UnloadThemeResources(const char* pszTheme);

  bool CheckPlacement(WS_SGNodePrefabRandom* pPiece, WS_SGNodeBase* pIgnored);
  bool CheckDressingPlacement(WS_SGNodePrefabRandom* pPiece, WS_SGNodeBase* pParent);
  void OnNodePlaced(WS_SGNodePrefabRandom* pPiece);
  uint32_t CountPlacedWithResource(XID resourceID) const;
  // (use count, resource id) pairs, least used first, equal counts by
  // ascending id; counts (supplied empty) is filled on the way.
  std::multimap<int32_t, uint32_t> BuildVariantOrder(WS_SGNodePrefabRandom* pPiece,
                                                     std::map<uint32_t, int32_t>& counts);
  void SelectVariant(WS_SGNodePrefabRandom* pPiece, uint32_t uK);
  // A random-group prefab made in the current scene graph (not registered),
  // loaded and put at (x, y); null on any failure.
  WS_SGNodePrefabRandom* LoadRandomGroupPrefab(const XID* pResID, float x, float y);
  void ShowRandomProviders(bool bShow);

  // Stores a database around the loaded template under the record in the
  // theme's group map, in place of any earlier one of that name (whose
  // pieces and template go with it); the new database.
  WS_RandomResourceDatabase* StoreGroup(const char* pszTheme, const WS_RandomResourceDef& def,
                                        WS_SGNodePrefabRandom* pTemplate);

  void SetListener(WS_IRandomResourceListener* pListener) { m_pListener = pListener; }
  const std::vector<WS_SGNodeBase*>& GetPlacedNodes() const { return m_PlacedNodes; }
  size_t GetPlacedCount() const { return m_PlacedNodes.size(); }
  const std::vector<WS_SGNodeTexture*>& GetTextureQueue() const { return m_TextureQueue; }
  // The theme's groups, or null when it was never loaded.
  const GroupMap* FindTheme(const char* pszTheme) const;
  WS_RandomResourceDatabase* FindDatabase(const char* pszTheme, const char* pszGroup);
  // The shown variant's resource id of a piece (0 without one).
  static uint32_t ShownResource(const WS_SGNodeBase* pPiece);
  static bool IsShownUnique(const WS_SGNodeBase* pPiece);
  // A random-group resource's name: its file's name without the extension.
  static std::string GroupNameOf(const WSRM_Resource& resource);

  // The world whose pieces the placed list holds once the front end has
  // taken the generated world (its theme's name; empty before any).
  void SetHandedOverWorld(const char* pszWorld) { m_HandedOverWorld = pszWorld ? pszWorld : ""; }
  const std::string& GetHandedOverWorld() const { return m_HandedOverWorld; }
  // How many times a world was handed over.
  uint32_t GetHandOverCount() const { return m_uHandOvers; }
  void NoteHandOver() { ++m_uHandOvers; }

 private:
  void QueueTextures(WS_SGNodePrefabRandom* pTemplate);
  // Builds the group into the theme's map; the new database or null.
  WS_RandomResourceDatabase* BuildGroup(const char* pszTheme, const WS_RandomResourceDef& def);

  WS_IRandomResourceListener* m_pListener = nullptr;
  std::map<std::string, GroupMap> m_Themes;
  std::vector<WS_SGNodeBase*> m_PlacedNodes;
  std::vector<WS_SGNodeTexture*> m_TextureQueue;
  std::string m_HandedOverWorld;
  uint32_t m_uHandOvers = 0;
};
