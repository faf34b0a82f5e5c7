// The part of a creature's poser that every poser shares: the creature's
// clip library (found through the "Zarn" mesh resource, so clip names and
// lengths are known without a GL context) and the vital flag, the core's one
// logical byte. Meshes and attachment slots come with the creature's
// presentation; the logical side never waits on them.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"

class XAnimClipLibrary;

inline constexpr GUID CLSID_ZarnPoserCore = {
    0x3C0A6E51, 0x7D0B, 0x4F2E, {0x9A, 0x41, 0x5B, 0x20, 0xC7, 0x1D, 0x88, 0x02}};

class ZarnPoserCore : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnPoserCore, XEntityClass)

 public:
  static constexpr int32_t kInvalidAnimID = -1;
  static constexpr int32_t kZarnAttachment_Num = 4;
  static constexpr uint32_t kOwnDataSize = 1;

  ZarnPoserCore();
  ~ZarnPoserCore() override;

  virtual void ResetAnimationState() {}
  // Clears the vital flag, then the look state.
  virtual void Reset();

  // Takes the clip library of the "Zarn" mesh resource (none when the
  // resource is not loaded: every clip is then missing, length 0).
  void LoadClipLibrary();
  // The clip library of a loaded mesh resource, or null.
  static XAnimClipLibrary* FindMeshClipLibrary(const char* pszResource);
  // Seconds of the first clip of that exact name; 0 when there is none.
  static float ClipLengthIn(XAnimClipLibrary* pLibrary, const char* pszName);
  // For tests and tools that bring their own library (not owned).
  void SetClipLibrary(XAnimClipLibrary* pLibrary) { m_pAnimClipLibrary = pLibrary; }
  XAnimClipLibrary* GetClipLibrary() const { return m_pAnimClipLibrary; }
  // Index of the first clip of that exact name, or -1.
  int32_t FindClip(const char* pszName) const;
  // Seconds; 0 for -1 or a clip the library lacks (reported).
  float GetClipLength(int32_t iClip) const;
  float FindClipAndLength(const char* pszName, int32_t& riClip) const;
  float GetClipLengthByName(const char* pszName) const;
  // "INVALID_ANIM" for -1 or a clip the library lacks (reported).
  std::string GetClipName(int32_t iClip) const;

  void SetVital(bool bVital) { m_bVital = bVital ? 1 : 0; }
  bool IsVital() const { return m_bVital != 0; }

  TASK_DECLARE_LOGICAL_DATA()

 protected:
  XAnimClipLibrary* m_pAnimClipLibrary = nullptr;
  uint8_t m_bVital = 0;
};
