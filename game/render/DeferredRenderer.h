// CDeferredRenderer: the game's small singleton that keeps the deferred
// side of the frame in step with the display. This form holds the state
// its reset sets and clears the render manager's cull-and-sort lists; the
// display-size cache, the game camera, the context option and the
// light-overdraw pass come with the drawn game.
//
// Main thread only.
#pragma once

#include <cstdint>

class CDeferredRenderer {
 public:
  // Created on first use ("c_pTheInstance" is reported when it cannot be).
  static CDeferredRenderer* GetInstance();
  // Null when none was made.
  static CDeferredRenderer* PeekInstance();
  // Runs the destructor, frees the instance and forgets it.
  static void DestroyInstance();

  // Also run by the constructor: disabled, set-up and rebuild pending,
  // context option 0.
  void Reset();
  // Empties the per-frame bins of the render manager's cull-and-sort action;
  // nothing without a render manager or an action.
  void ClearCullSortLists();

  bool IsEnabled() const { return m_uEnabled != 0; }
  bool IsSetUpPending() const { return m_uSetUpPending != 0; }
  bool IsRebuildRequested() const { return m_uRebuildRequested != 0; }
  uint8_t GetContextOption() const { return m_uContextOption; }

 private:
  CDeferredRenderer() { Reset(); }
  ~CDeferredRenderer() = default;
  CDeferredRenderer(const CDeferredRenderer&) = delete;
  CDeferredRenderer& operator=(const CDeferredRenderer&) = delete;

  uint8_t m_uContextOption = 0;
  uint8_t m_uEnabled = 0;
  uint8_t m_uSetUpPending = 0;
  uint8_t m_uRebuildRequested = 0;
};
