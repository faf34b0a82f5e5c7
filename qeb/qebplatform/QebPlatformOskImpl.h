// The on-screen keyboard method: asks the platform to show its text-entry
// keyboard ("OskOpenReq" with the title, texts and input rules) and brings
// the typed text back ("OskDataSyn"); the game takes the text and may
// refuse it, asking for a replacement text to be shown ("OskDataDen"). It
// lives while the keyboard is open and closes with "OskKillReq". Its parent
// is the bridge (no gamer) or the gamer's portal. Main thread only.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class MatronImpl;
class PortalImpl;

// What the keyboard shows and allows.
struct OskRequest {
  XtsString title;
  XtsString defaultText;
  XtsString instructions;
  XtsString description;
  uint32_t uMaxLength = 0;
  bool bObfuscate = false;
  bool bForceFocus = false;
  bool bForAFileName = false;
  bool bNumbersOnly = false;
};

class OskImpl : public MethodImpl {
 public:
  OskImpl();
  ~OskImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Osk; }
  bool HandlePage(DataPageImpl* pPage) override;

  // For no gamer (the bridge is the parent) or for a gamer (its portal is).
  void Initialise(BridgeImpl* pBridge, const OskRequest& request);
  void Initialise(GamerImpl* pGamer, const OskRequest& request);

  // The received input, moved out unless an earlier one is still taken;
  // a non-empty one is marked taken.
  XtsString TakeText();
  // Sends "OskDataDen" with the text, only while an input is taken.
  void RefuseText(const XtsString& text);
  bool IsCanceled() const { return m_bCanceled; }
  bool TakeInputReady();
  bool IsInputTaken() const { return m_bInputTaken; }

 private:
  void Attach(MatronImpl* pMatron, const OskRequest& request);
  void StateInitial();
  void StateWaitOpen();
  void StateRunning();
  void StateStopping();
  void StateWaitKill();
  void StopHandling();
  void FailAndStop(Result result);

  MatronImpl* m_pMatron = nullptr;  // counted
  ImplPtr<BridgeImpl> m_Bridge;
  ImplPtr<PortalImpl> m_Portal;
  uint32_t m_uOpenAck = 0;
  uint32_t m_uKillAck = 0;
  uint32_t m_uDataSyn = 0;
  XtsString m_Input;
  ImplPtr<GamerImpl> m_Gamer;
  OskRequest m_Request;
  bool m_bInputReady = false;
  bool m_bCanceled = false;
  bool m_bInputTaken = false;
};

// The game's handle of an on-screen keyboard.
class Osk : public TypedHandle<OskImpl, kClassId_Osk> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Osk() = default;

  void Open(const Bridge& bridge, const OskRequest& request);
  void Open(const Gamer& gamer, const OskRequest& request);
  void Close();
  Result GetResult() const;  // kResult_Success
  XtsString GetText();       // empty
  void SetText(const XtsString& text);
  bool IsCanceled() const;  // false
  bool TakeInputReady();    // false
};

}  // namespace QebPlatform
