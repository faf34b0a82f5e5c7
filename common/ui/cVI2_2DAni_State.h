// The commands that change the state of an item: whether it is live and
// takes clicks (Activate, ActivatePos, Click), whether the 2-D system takes
// clicks at all (GlobalClickable), where it hangs in the item tree
// (SetParent, SetChild) and what a text or picture item shows (SetText,
// SetBMP). Activating an item also plays the "ON ACTIVATE" timelines of
// the item and its live descendants at once, so one command switches a
// panel on and lets its parts animate in.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVUZ_String.h"

class cVI2_2DP;

// Activate and ActivatePos: the target's two live flags and its
// activation timelines.
class cVI2_2DAni_Activate : public cVI2_2DAni {
 public:
  cVI2_2DAni_Activate() { cVI2_2DAni_Activate::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Activate"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_ACTIVATE; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  // "ON ACTIVATE" of the target, then of each live child and, twice, of
  // every live item below them.
  static void RunActivation(cVI2_2DP& target);

  int32_t m_iReceiver = 0;
  int32_t m_iState = 0;

 protected:
  // The target takes the state (and, for ActivatePos, its place), and its
  // activation plays when the state is on or bAlwaysRun is set.
  int32_t Activate(bool bAlwaysRun);
  virtual void Place(cVI2_2DP&) {}
  virtual const char* Label() const { return "Activate"; }
};

// Activates the target at a point, and always plays its activation.
class cVI2_2DAni_ActivatePos : public cVI2_2DAni_Activate {
 public:
  cVI2_2DAni_ActivatePos() { cVI2_2DAni_ActivatePos::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_ActivatePos"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_ACTIVATEPOS; }
  void Reset() override;
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  float m_afPosition[3] = {0.0f, 0.0f, 0.0f};

 protected:
  void Place(cVI2_2DP& target) override;
  const char* Label() const override { return "Activate Position"; }
};

class cVI2_2DAni_Click : public cVI2_2DAni {
 public:
  cVI2_2DAni_Click() { cVI2_2DAni_Click::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Click"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_CLICK; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  int32_t m_iReceiver = 0;
  int32_t m_iState = 0;
};

// The 2-D system's click switch: while off, every scene ignores clicks
// and pointer input.
class cVI2_2DAni_GlobalClickable : public cVI2_2DAni {
 public:
  cVI2_2DAni_GlobalClickable() { cVI2_2DAni_GlobalClickable::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_GlobalClickable"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_GLOBAL_CLICKABLE; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  int32_t m_iState = 0;
};

// Hangs the owning item under another item, keeping its place on screen;
// runs again each pass of its window while that item is missing.
class cVI2_2DAni_SetParent : public cVI2_2DAni {
 public:
  cVI2_2DAni_SetParent() { cVI2_2DAni_SetParent::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetParent"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETPARENT; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  uint32_t m_uParentIndex = 0;
};

// Hangs another item under the owning item at a position.
class cVI2_2DAni_SetChild : public cVI2_2DAni {
 public:
  cVI2_2DAni_SetChild() { cVI2_2DAni_SetChild::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetChild"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETCHILD; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  uint32_t m_uChildIndex = 0;
  float m_afPosition[3] = {0.0f, 0.0f, 0.0f};  // the depth is kept for the file only
};

// The text (and its localisation token) of a text item.
class cVI2_2DAni_SetText : public cVI2_2DAni {
 public:
  cVI2_2DAni_SetText() { cVI2_2DAni_SetText::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetText"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETTEXT; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_TEXT; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  int32_t m_iReceiver = 0;
  cVUZ_String m_string;
  cVUZ_String m_LocaliseToken;
};

// The picture of a picture item, from a UI resource.
class cVI2_2DAni_SetBMP : public cVI2_2DAni {
 public:
  cVI2_2DAni_SetBMP() { cVI2_2DAni_SetBMP::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetBMP"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETBMP; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_CONTENT; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void LogReference(XID id) const override;
  void RemapReferences() override;
  void ReplaceReference(XID oldID, XID newID) override;

  uint32_t m_uResID = 0;
  int32_t m_iReceiver = 0;
};
