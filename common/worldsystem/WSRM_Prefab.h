// A prefab resource: a world, land, subland, dressing, decal, world seed,
// layer, building, random group or conglomerate file. Every prefab kind
// keeps its own type number in its id and lives in the one prefab table.
#pragma once

#include "common/worldsystem/WSRM_Resource.h"

class WSRM_Prefab : public WSRM_Resource {
 public:
  WSRM_Prefab() = default;
  ~WSRM_Prefab() override = default;

  void Reset() override { WSRM_Resource::Reset(); }
  bool IsValid() const override { return true; }
  bool WriteToList(WSRM_File& rFile) override;

  // The description the editor gave the prefab when it saved it.
  const WSRM_String& GetDescription() const { return m_Description; }
  void SetDescription(const char* pszDescription) { m_Description = pszDescription; }

 private:
  WSRM_String m_Description;
};
