// The interface of nodes that hold random groups for the random generator
// (branch, dressing, decal, placement and exclusion nodes), and the record
// of one random group.
#pragma once

#include <cstdint>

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
  virtual const WS_RandomResourceDef& GetRandomGroup(const char* pszFilename) const = 0;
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
  const WS_RandomResourceDef& GetRandomGroup(const char* pszFilename) const override;
  void SetNumberOfRandomGroups(uint32_t uCount) override;
  void SetRandomGroupFilename(uint32_t uIndex, const char* pszFilename) override;

 protected:
  WS_RandomResourceDef m_PlaceholderRandomGroup;
};
