// The world system: the single world (level) object of the process. It is
// created on first use, initialised once in one run mode by its host, asked
// for its host's game time, and shut down at program end.
//
// This build holds its lifetime, run mode, collision set-up flag, time
// source and the loaded world's theme name; no level can be loaded yet, so
// IsWorldReady answers false and ClearWorld has only the times to reset.
#pragma once

#include <cstdint>
#include <string>

class StreamReader;
class StreamWriter;

class WS_System {
 public:
  enum RunMode : int32_t { WS_MODE_NONE = 0, WS_MODE_EDITOR = 1, WS_MODE_RUNTIME = 2, WS_MODE_BOTH = 3 };
  // The host's time in seconds (the game's logical time).
  using TimeProvider = float (*)();

  // The instance, made on first call.
  static WS_System* GetInstance();
  // The instance when it exists, else null.
  static WS_System* PeekInstance();
  static void DestroyInstance();

  // Stores the option and the run mode (an unknown mode is reported and kept),
  // then starts the system unless it runs already; true on success. The root
  // path is accepted and not used.
  bool Initialise(int32_t iRunMode, const char* pszRootPath, bool bShellOption);
  // Once only: the collision manager's set-up. Always true.
  bool InitialiseCollision();
  // Frees the level and resets the state; always true.
  bool Shutdown();
  // Resets the world's state between worlds.
  void ResetWorld();

  bool IsInitialised() const { return m_bInitialised; }
  bool IsCollisionInitialised() const { return m_bCollisionInitialised; }
  int32_t GetRunMode() const { return m_eRunMode; }
  bool GetShellOption() const { return m_bShellOption; }
  // No level is loaded in this build.
  bool IsWorldReady() const { return false; }
  // "NoName" until a world is loaded.
  std::string GetThemeName() const { return m_strThemeName; }

  void SetAbsoluteTimeProvider(TimeProvider pfnProvider) { m_AbsoluteTimeProvider = pfnProvider; }
  TimeProvider GetAbsoluteTimeProvider() const { return m_AbsoluteTimeProvider; }
  // The host's time; 0 (reported) without a provider.
  float GetAbsoluteTime() const;

  // The per-frame step: sums the step into the total time. False before
  // the system is initialised.
  bool Update(float fStep);
  float GetTotalTime() const { return m_fTotalTime; }
  bool IsViewDirty() const { return m_bViewDirty; }
  void SetViewDirty(bool bDirty) { m_bViewDirty = bDirty; }

  // The world's state in a logical snapshot. This build has no level, so the
  // state is its format version and whether a world is ready; a reader
  // refuses (false, nothing changed) another version or a world readiness
  // that differs from the running one, and marks the state restored.
  static constexpr uint8_t kStateVersion = 1;
  bool SerialiseOutState(StreamWriter& writer) const;
  bool SerialiseInState(StreamReader& reader);
  // Set by a state read; the turn logic clears it after a snapshot restore.
  bool IsStateRestored() const { return m_bStateRestored; }
  void ClearStateRestored() { m_bStateRestored = false; }

 private:
  WS_System();
  void Reset();

  bool m_bCollisionInitialised = false;
  bool m_bInitialised = false;
  bool m_bViewDirty = true;
  bool m_bShellOption = false;
  int32_t m_eRunMode = WS_MODE_NONE;
  float m_fTotalTime = 0.0f;
  float m_fFrameTime = 0.0f;
  std::string m_strThemeName = "NoName";
  TimeProvider m_AbsoluteTimeProvider = nullptr;
  bool m_bStateRestored = false;
};
