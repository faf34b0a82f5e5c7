#include "common/worldsystem/WS_IRandomInformationProvider.h"

#include "qeb/xbase/QebAssert.h"

const WS_RandomResourceDef& WS_NoRandomGroups::GetCurrentRandomGroup() const {
  QEB_ASSERT(0 && "Not implemented yet");
  return m_PlaceholderRandomGroup;
}

const WS_RandomResourceDef& WS_NoRandomGroups::GetRandomGroup(uint32_t /*uIndex*/) const {
  QEB_ASSERT(0 && "Not implemented yet");
  return m_PlaceholderRandomGroup;
}

const WS_RandomResourceDef& WS_NoRandomGroups::GetRandomGroup(const char* /*pszFilename*/) const {
  QEB_ASSERT(0 && "Not implemented yet");
  return m_PlaceholderRandomGroup;
}

void WS_NoRandomGroups::SetNumberOfRandomGroups(uint32_t /*uCount*/) { QEB_ASSERT(0 && "Not implemented yet"); }

void WS_NoRandomGroups::SetRandomGroupFilename(uint32_t /*uIndex*/, const char* /*pszFilename*/) {
  QEB_ASSERT(0 && "Not implemented yet");
}
