// A match as the platform layer describes one joinable online game: its
// code (the confab's "ConfabCode"), the target's own data for it (sent back
// when a confab opens on it), the data the game attached, and the gamer an
// invitation to it was for (0 when it came from no invitation). Made by a
// finder from its match pages, or from a page the game received.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"

namespace QebPlatform {

class MatchImpl : public ObjectImpl {
 public:
  MatchImpl(uint64_t uCode, DataPageImpl* pTargetData, DataPageImpl* pAppletData, uint64_t uInvitedGamerCode)
      : m_uCode(uCode), m_TargetData(pTargetData), m_AppletData(pAppletData), m_uInvitedGamerCode(uInvitedGamerCode) {}
  // From the page's Uint64 "ConfabCode", DataPage "TargetMatchData", DataPage
  // "AppletMatchData" and Uint64 "InvitedGamerCode"; a missing one is
  // reported and left empty.
  static ImplPtr<MatchImpl> FromPage(const DataPageImpl& page);

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Match; }

  uint64_t GetCode() const { return m_uCode; }
  DataPageImpl* GetTargetMatchData() const { return m_TargetData.Get(); }
  DataPageImpl* GetAppletMatchData() const { return m_AppletData.Get(); }
  uint64_t GetInvitedGamerCode() const { return m_uInvitedGamerCode; }
  // A finder's update replaces both pages.
  void SetData(DataPageImpl* pTargetData, DataPageImpl* pAppletData) {
    m_TargetData = pTargetData;
    m_AppletData = pAppletData;
  }

 private:
  uint64_t m_uCode;
  ImplPtr<DataPageImpl> m_TargetData;
  ImplPtr<DataPageImpl> m_AppletData;
  uint64_t m_uInvitedGamerCode;
};

}  // namespace QebPlatform
