// The interface of nodes that hold random groups for the random generator
// (branch, dressing, decal, placement and exclusion nodes), and the record
// of one random group.
#pragma once

#include <cstdint>
#include <vector>

#include <json/json.h>

#include "common/worldsystem/WSRM_String.h"

struct WS_RandomResourceDef {
  WSRM_String m_Filename;
  float m_SpawnProbability = 1.0f;
};

class WS_IRandomInformationProvider {
 public:
  virtual ~WS_IRandomInformationProvider() = default;
  virtual void PickRandomGroup() = 0;
  virtual bool HasCurrentRandomGroup() const = 0;
  virtual bool HasRandomGroups() const = 0;
  virtual uint32_t GetNumberOfRandomGroups() const = 0;
  virtual const WS_RandomResourceDef& GetCurrentRandomGroup() const = 0;
  virtual const WS_RandomResourceDef& GetRandomGroup(uint32_t uIndex) const = 0;
  virtual WS_RandomResourceDef& GetRandomGroup(uint32_t uIndex) = 0;
  virtual void SetNumberOfRandomGroups(uint32_t uCount) = 0;
  virtual void SetRandomGroupFilename(uint32_t uIndex, const char* pszFilename) = 0;
};

// The provider of nodes that mark places and keep-out areas: they hold no
// groups, and asking for one is reported.
class WS_NoRandomGroups : public WS_IRandomInformationProvider {
 public:
  void PickRandomGroup() override {}
  bool HasCurrentRandomGroup() const override { return false; }
  bool HasRandomGroups() const override { return false; }
  uint32_t GetNumberOfRandomGroups() const override { return 0; }
  const WS_RandomResourceDef& GetCurrentRandomGroup() const override;
  const WS_RandomResourceDef& GetRandomGroup(uint32_t uIndex) const override;
  WS_RandomResourceDef& GetRandomGroup(uint32_t uIndex) override;
  void SetNumberOfRandomGroups(uint32_t uCount) override;
  void SetRandomGroupFilename(uint32_t uIndex, const char* pszFilename) override;

 protected:
  WS_RandomResourceDef m_PlaceholderRandomGroup;
};

// The provider of nodes that hold real groups (branch, dressing and decal
// nodes): the list in the order saved and the chosen index (-1: none). A
// pick takes one value of the world's random table, whatever the groups'
// spawn weights; the choice is copied with the node but never saved.
class WS_RandomGroups : public WS_IRandomInformationProvider {
 public:
  // The markers draw after every node of lower priority.
  static constexpr int32_t kRandomMarkerRenderPriority = 20;
  // A file cannot ask for more groups than this.
  static constexpr uint32_t kMaxGroups = 1000;

  void PickRandomGroup() override;
  bool HasCurrentRandomGroup() const override { return m_CurrentRandomGroupIndex != -1; }
  bool HasRandomGroups() const override { return !m_RandomGroups.empty(); }
  uint32_t GetNumberOfRandomGroups() const override { return static_cast<uint32_t>(m_RandomGroups.size()); }
  const WS_RandomResourceDef& GetCurrentRandomGroup() const override;
  const WS_RandomResourceDef& GetRandomGroup(uint32_t uIndex) const override;
  WS_RandomResourceDef& GetRandomGroup(uint32_t uIndex) override;
  void SetNumberOfRandomGroups(uint32_t uCount) override;
  void SetRandomGroupFilename(uint32_t uIndex, const char* pszFilename) override;

  int32_t GetCurrentRandomGroupIndex() const { return m_CurrentRandomGroupIndex; }

 protected:
  void CopyGroupsFrom(const WS_RandomGroups& other);
  // The kind's object: "NumberOfRandomGroups" (held to kMaxGroups), then
  // each group's
  // "RandomResourceDef"/"m_Filename" ("NoName" when missing). The chosen
  // index and the weights are not read.
  void ReadGroups(const Json::Value& kind);
  void WriteGroups(Json::Value& kind) const;

  int32_t m_CurrentRandomGroupIndex = -1;
  std::vector<WS_RandomResourceDef> m_RandomGroups;

 private:
  WS_RandomResourceDef m_Missing;
};
