/*
 * Connects the three channels of a log set to their targets. The enabled flags are the source of
 * truth: changing one empties the channel's stream list and fills it again from the flags and the
 * current targets. The set holds its own reference on each channel and target and gives it back in
 * Shutdown, which the destructor also runs.
 */
#include "qeb/xbase/XLogChannelSet.h"

#include "qeb/stream/XMultiStream.h"
#include "qeb/xbase/QebAssert.h"

XLogChannelSet::~XLogChannelSet() { Shutdown(); }

void XLogChannelSet::Initialise() {
  for (uint32_t uChannel = 0; uChannel < kChannelCount; ++uChannel) {
    XMultiStream* pChannel = XMultiStream::Create();
    if (pChannel != nullptr) pChannel->AddRef();
    // A repeated call replaces the channel made earlier and gives up the set's reference on it.
    if (m_pChannels[uChannel] != nullptr) m_pChannels[uChannel]->Release();
    m_pChannels[uChannel] = pChannel;
    QEB_ASSERT(m_pTargetStreams[kTargetLog]);
    if (pChannel != nullptr && m_pTargetStreams[kTargetLog] != nullptr)
      pChannel->AddStream(m_pTargetStreams[kTargetLog]);
    m_bEnabled[uChannel][kTargetLog] = true;
  }
}

void XLogChannelSet::Shutdown() {
  for (uint32_t uChannel = 0; uChannel < kChannelCount; ++uChannel) {
    if (m_pChannels[uChannel] != nullptr) {
      // The channel may live on through other holders; emptied, it no longer writes to the
      // targets.
      m_pChannels[uChannel]->RemoveAllStreams();
      m_pChannels[uChannel]->Release();
      m_pChannels[uChannel] = nullptr;
    }
    for (uint32_t uTarget = 0; uTarget < kTargetCount; ++uTarget) m_bEnabled[uChannel][uTarget] = false;
  }
  for (uint32_t uTarget = 0; uTarget < kTargetCount; ++uTarget) {
    if (m_pTargetStreams[uTarget] != nullptr) {
      m_pTargetStreams[uTarget]->Release();
      m_pTargetStreams[uTarget] = nullptr;
    }
  }
}

void XLogChannelSet::EnableTarget(uint32_t uChannel, uint32_t uTarget) {
  if (uChannel >= kChannelCount || uTarget >= kTargetCount) return;
  m_bEnabled[uChannel][uTarget] = true;
  RebuildChannel(uChannel);
}

void XLogChannelSet::DisableTarget(uint32_t uChannel, uint32_t uTarget) {
  if (uChannel >= kChannelCount || uTarget >= kTargetCount) return;
  m_bEnabled[uChannel][uTarget] = false;
  RebuildChannel(uChannel);
}

bool XLogChannelSet::IsTargetEnabled(uint32_t uChannel, uint32_t uTarget) const {
  return uChannel < kChannelCount && uTarget < kTargetCount && m_bEnabled[uChannel][uTarget];
}

void XLogChannelSet::SetTarget(uint32_t uTarget, IXStream* pStream) {
  if (uTarget >= kTargetCount) return;
  // Counted up before the old stream is released, because setting the same stream again could
  // otherwise drop its last reference.
  if (pStream != nullptr) pStream->AddRef();
  if (m_pTargetStreams[uTarget] != nullptr) m_pTargetStreams[uTarget]->Release();
  m_pTargetStreams[uTarget] = pStream;
}

IXStream* XLogChannelSet::GetTarget(uint32_t uTarget) const {
  return uTarget < kTargetCount ? m_pTargetStreams[uTarget] : nullptr;
}

XMultiStream* XLogChannelSet::GetChannel(uint32_t uChannel) const {
  return uChannel < kChannelCount ? m_pChannels[uChannel] : nullptr;
}

void XLogChannelSet::RebuildChannel(uint32_t uChannel) {
  XMultiStream* pChannel = m_pChannels[uChannel];
  // Without a channel only the flag has changed.
  if (pChannel == nullptr) return;
  // Starting from an empty list keeps a target from being added twice.
  pChannel->RemoveAllStreams();
  for (uint32_t uTarget = 0; uTarget < kTargetCount; ++uTarget)
    if (m_bEnabled[uChannel][uTarget] && m_pTargetStreams[uTarget] != nullptr)
      pChannel->AddStream(m_pTargetStreams[uTarget]);
}
