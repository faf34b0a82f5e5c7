// The network game's input objects: the "NetGame" device (one action per
// logical input channel, in channel order), the source that holds the turn
// player's channel values as received, and the target that passes the
// local turn player's channel changes on to be sent.
//
// In a local turn the target is attached to the turn player's peep; in a
// remote turn the turn player's peep gets a binder of its own whose recorded
// channels read the same channel of the source, and every other channel
// reads nothing. Logic thread only.
#pragma once

#include <cstdint>

#include "game/input/UserMan.h"
#include "qeb/xbase/QebPtr.h"

class InputDevice;
class InputSource;
class InputTarget;

class NetGameInput {
 public:
  static constexpr const char* kName = "NetGame";

  // The local player's channel changes (channel, value, whether the
  // channel is recorded) go here.
  using ChangeSink = void (*)(int32_t iChannel, float fValue, bool bRecorded);

  NetGameInput() = default;
  NetGameInput(const NetGameInput&) = delete;
  NetGameInput& operator=(const NetGameInput&) = delete;
  ~NetGameInput();

  // Builds the device, the source and the target over the input system's
  // channels and registers the device and the source with it.
  void Create(ChangeSink pfnSink);
  // Undoes whatever a turn left bound, unregisters and releases all three.
  void Release();
  bool IsCreated() const { return m_pSource; }

  // A local turn: the target on the turn player's peep (none: nothing).
  void AttachLocal(PeepIndex uPeep);
  void DetachLocal();
  PeepIndex GetLocalPeep() const { return m_uLocalPeep; }

  // A remote turn: the turn player's peep reads its recorded channels from
  // the source (a binder pushed on its stack), until UnbindRemote.
  void BindRemote(PeepIndex uPeep);
  void UnbindRemote();
  PeepIndex GetRemotePeep() const { return m_uRemotePeep; }

  // The source's channel values (0 for a channel it lacks).
  void SetValue(uint32_t uChannel, float fValue);
  float GetValue(uint32_t uChannel) const;
  uint32_t GetValueCount() const;
  void ResetValues();

  InputSource* GetSource() const { return m_pSource.Get(); }
  InputTarget* GetTarget() const { return m_pTarget.Get(); }

 private:
  QebPtr<InputDevice> m_pDevice;
  QebPtr<InputSource> m_pSource;
  QebPtr<InputTarget> m_pTarget;
  PeepIndex m_uLocalPeep = UserMan::kNoPeep;
  PeepIndex m_uRemotePeep = UserMan::kNoPeep;
};
