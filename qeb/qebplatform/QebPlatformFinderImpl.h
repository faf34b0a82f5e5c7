// The finder: the method that announces the game's own match or discovers
// others through the target. It is a child of the portal it was made on.
// Opening sends the game's request page, with the local gamers added as its
// "GamerList", and waits (60 s, or without limit when the request allows
// searching forever) for "FinderOpenAck"; while it runs, the target's
// "FinderInsertMatch", "FinderUpdateMatch" and "FinderRemoveMatch" keep its
// list of matches, each change raising the revision. Stopping sends
// "FinderKillReq" unless the target stopped it ("FinderStopRst"). It takes
// only the answer it awaits, and no match page once asked to stop: those
// go on to the finder that replaced it. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformMatchImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"

namespace QebPlatform {

class MatronImpl;

class FinderImpl : public MethodImpl {
 public:
  FinderImpl();
  ~FinderImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Finder; }
  bool HandlePage(DataPageImpl* pPage) override;

  // Keeps the portal and its matron, the gamers and the request, and
  // becomes the portal's child; Start then opens it.
  void Initialise(PortalImpl* pPortal, const std::vector<ImplPtr<GamerImpl>>& gamers, DataPageImpl* pRequest);

  const std::vector<ImplPtr<MatchImpl>>& GetMatches() const { return m_Matches; }
  uint32_t GetRevision() const { return m_uRevision; }
  bool IsStopReceived() const { return m_bStopReceived; }

 private:
  enum FormIndex { kOpenAck, kKillAck, kStopRst, kInsertMatch, kUpdateMatch, kRemoveMatch, kFormCount };
  void StateStarted();
  void StateOpening();
  void StateWaitOpen();
  void StateRunning();
  void StateStopping();
  void StateFinal();
  void StopHandling();
  void FailAndStop(Result result);
  // The answer's "Dialog" to the game, and the awaited wait ended with its
  // "Result" when the finder waits for uExpect.
  void TakeAnswer(const DataPageImpl& page, uint32_t uExpect);
  size_t FindMatch(uint64_t uCode) const;

  MatronImpl* m_pMatron = nullptr;  // counted
  ImplPtr<PortalImpl> m_Portal;
  ImplPtr<DataPageImpl> m_Request;
  bool m_bStopReceived = false;
  uint32_t m_uRevision = 1;
  std::vector<ImplPtr<MatchImpl>> m_Matches;
  std::vector<ImplPtr<GamerImpl>> m_Gamers;
  uint32_t m_uFormCodes[kFormCount] = {};
  bool m_bAllowForeverSearching = false;
};

}  // namespace QebPlatform
