// The part of a creature's poser that every poser shares: the creature's
// clip library (found through the "Zarn" mesh resource, so clip names and
// lengths are known without a GL context), the vital flag (the core's one
// logical byte), and the graphics: the creature's skinned mesh instance,
// the control animations that pose its head, eyes, arms, mouth and tail,
// and four attachment slots (head, eyes, mouth and a spare) that hold
// cosmetic attachments, a held hat or the vital creature's target hat.
// The logical side never waits on the graphics.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/MeshTint.h"
#include "game/tasktree/BaseEntity.h"

class XAnimClipLibrary;
class XMeshInstance;
class XResourceInstance;

inline constexpr GUID CLSID_ZarnPoserCore = {
    0x3C0A6E51, 0x7D0B, 0x4F2E, {0x9A, 0x41, 0x5B, 0x20, 0xC7, 0x1D, 0x88, 0x02}};

class ZarnPoserCore : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(ZarnPoserCore, XEntityClass)

 public:
  static constexpr int32_t kInvalidAnimID = -1;
  static constexpr int32_t kZarnAttachment_Num = 4;
  static constexpr uint32_t kOwnDataSize = 1;
  // The creature's mesh resource and the layer it and its attachments are
  // drawn in.
  static constexpr const char* kZarnMeshResource = "Zarn";
  static constexpr const char* kZarnLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
  // The body's tinted material and the colour channel its tint clips pose.
  static constexpr const char* kBodyTintMaterial = "Zarn_Body_Tinted";
  static constexpr const char* kBodyTintChannel = "Tint";
  // Slots: 0 head (also a held hat and the vital hat), 1 eyes, 2 mouth.
  enum : int32_t { kSlot_Head = 0, kSlot_Eyes, kSlot_Mouth };
  // Names a slot holds instead of an attachment's group id.
  static constexpr const char* kPersistentGadget = "PersistentGadget";
  static constexpr const char* kVitalZarn = "VitalZarn";
  static constexpr const char* kVitalHatResource = "Cu_HatTarget_01";
  static constexpr const char* kHeadsLocator = "Heads";
  // The control animations, found by name on the mesh (index 0 for a name
  // the mesh lacks).
  static constexpr int32_t kNumControlAnims = 22;
  static const char* const kControlAnimNames[kNumControlAnims];

  // The look state the control animations are driven from.
  struct LookState {
    float m_Direction[3];
    uint8_t m_Flag;
    float m_A[4], m_B[7], m_C[4], m_D[4];
    float m_RotationW;
    uint32_t m_Words[2];
  };

  ZarnPoserCore();
  ~ZarnPoserCore() override;

  // Finds the control animations and the hop animations on the mesh
  // (asserted to exist).
  virtual void FindControlAnimations();
  virtual void ResetAnimationState();
  // Clears the vital flag, then the look state.
  virtual void Reset();
  // The "Zarn" instance in the game layer, registered for the update pass
  // it is already in (see CreateMeshInstance).
  virtual void CreateMesh();
  // Makes the mesh (when there is none): invisible, unrotated, its control
  // animations found, registered for animation updates. E_FAIL on an empty
  // class id or when the resource gives no instance (reported once for
  // this poser: a bundle without the mesh leaves the creature undrawn).
  HRESULT CreateMeshInstance(const char* pszClassId, const char* pszLayer);
  // Run by every graphical update: makes the mesh while it is missing.
  void UpdatePendingRestart();
  void ReleaseGraphics() override;

  XMeshInstance* GetMeshInstance() const;
  // The body's tint, this creature's own (unattached without a mesh, or a
  // mesh without the tinted material).
  const MeshTint& GetBodyTint() const { return m_BodyTint; }
  XResourceInstance* GetMeshResourceInstance() const { return m_pMesh; }
  XResourceInstance* GetAttachmentMesh(int32_t iSlot) const;
  std::string GetAttachmentName(int32_t iSlot) const;
  std::string GetAttachmentLocator(int32_t iSlot) const;
  const std::string& GetSavedHeadAttachment() const { return m_strSavedHead; }
  const std::string& GetClassId() const { return m_strClassId; }
  uint32_t GetControlAnimation(int32_t i) const {
    return (i >= 0 && i < kNumControlAnims) ? m_auControlAnims[i] : 0u;
  }
  uint32_t GetHopAnimation(bool bRight) const { return bRight ? m_uHopRight : m_uHopLeft; }
  const LookState& GetLookState() const { return m_Look; }

  // Hangs the attachment of that group id in the slot its record covers
  // (head, else eyes, else mouth). A record covering none of them has no
  // slot: refused (reported), nothing written.
  HRESULT SetAttachment(const char* pszGroupId);
  void RemoveAttachmentMesh(int32_t iSlot);
  void UnloadAttachment(int32_t iSlot);
  void RemoveAllAttachmentMeshes();
  void UnloadAllAttachments();
  // The head slot gets back what belongs there: nothing while a held hat
  // is in it; else the vital hat, the saved head attachment or nothing.
  void RefreshHeadAttachment();
  // A held hat (that resource, none when empty) in the head slot at
  // "Heads"; the head attachment's id is kept to come back.
  void SetPersistentGadgetMesh(const char* pszResource);
  // Takes a held hat out of the head slot (nothing when none is there).
  void ReleasePersistentGadgetMesh();
  void ShowVitalHat();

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
  // The slot's mesh detached from the creature mesh and released.
  void DropSlotMesh(int32_t iSlot);
  // An instance of the resource in the game layer hung at the creature
  // mesh's locator (failures reported; null then).
  XResourceInstance* HangAt(const char* pszResource, const char* pszLocator);

  XAnimClipLibrary* m_pAnimClipLibrary = nullptr;
  uint8_t m_bVital = 0;
  uint32_t m_uHopLeft = 0, m_uHopRight = 0;
  XResourceInstance* m_pMesh = nullptr;  // counted
  XResourceInstance* m_apAttachment[kZarnAttachment_Num] = {};  // counted
  std::string m_astrAttachName[kZarnAttachment_Num];
  std::string m_astrAttachLocator[kZarnAttachment_Num];
  std::string m_strSavedHead;
  std::string m_strClassId;
  uint32_t m_auControlAnims[kNumControlAnims] = {};
  LookState m_Look{};
  bool m_bRegisteredForUpdate = false;
  bool m_bCreateFailureSaid = false;
  MeshTint m_BodyTint;
};
