// XLogChannelSet: the three channels of one log set (message, warning,
// error), each a fan-out stream to up to two targets: the log target and the
// debugger target. One enabled flag per channel and target says whether the
// channel writes to that target.
#pragma once

#include <cstdint>

class IXStream;
class XMultiStream;

class XLogChannelSet {
 public:
  enum Channel : uint32_t { kChannelMessage = 0, kChannelWarning = 1, kChannelError = 2, kChannelCount = 3 };
  enum Target : uint32_t { kTargetLog = 0, kTargetDebugger = 1, kTargetCount = 2 };

  XLogChannelSet() = default;
  ~XLogChannelSet();
  XLogChannelSet(const XLogChannelSet&) = delete;
  XLogChannelSet& operator=(const XLogChannelSet&) = delete;

  // Creates the three channels, each writing to the log target (reported as
  // "m_pTargetStreams[kTargetLog]" when there is none).
  void Initialise();
  // Releases the channels and the targets and clears the flags.
  void Shutdown();

  // Set or clear one flag and rebuild that channel.
  void EnableTarget(uint32_t uChannel, uint32_t uTarget);
  void DisableTarget(uint32_t uChannel, uint32_t uTarget);
  bool IsTargetEnabled(uint32_t uChannel, uint32_t uTarget) const;
  // Counts the new stream up and releases the old one. Channels keep writing
  // to the old stream until they are rebuilt.
  void SetTarget(uint32_t uTarget, IXStream* pStream);
  IXStream* GetTarget(uint32_t uTarget) const;
  XMultiStream* GetChannel(uint32_t uChannel) const;

 private:
  // Empties the channel's list, then adds target 0 and target 1 when enabled.
  void RebuildChannel(uint32_t uChannel);

  XMultiStream* m_pChannels[kChannelCount] = {nullptr, nullptr, nullptr};
  bool m_bEnabled[kChannelCount][kTargetCount] = {};
  IXStream* m_pTargetStreams[kTargetCount] = {nullptr, nullptr};
};
