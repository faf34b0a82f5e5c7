// The commands that drive the screen flow from a scene's timelines: Exit
// leaves the current flow scene through one of its links, NavBack returns
// to the scene below; CloseTab and CloseTabOrContinue close tab groups of
// the scene's focus system before the timeline goes on; BlockPlatform ends
// a timeline on chosen platforms.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DAni.h"

class cVI2_RFlowBase;
class cVI2_RFlowScene;

class cVI2_2DAni_Exit : public cVI2_2DAni {
 public:
  cVI2_2DAni_Exit() { cVI2_2DAni_Exit::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Exit"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_EXIT; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_FLOW; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  int32_t m_output_index = 0;
  // The question a chain waits at (not saved).
  cVI2_RFlowBase* m_pPending = nullptr;

 private:
  int32_t Finish(const cVI2_RFlowScene* pCurrent) const;
};

class cVI2_2DAni_NavBack : public cVI2_2DAni {
 public:
  cVI2_2DAni_NavBack() { cVI2_2DAni_NavBack::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_NavBack"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_NAV_BACK; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_FLOW; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  bool m_bAllowReentry = true;
};

// Closes a tab group; the timeline goes on.
class cVI2_2DAni_CloseTab : public cVI2_2DAni {
 public:
  cVI2_2DAni_CloseTab() { cVI2_2DAni_CloseTab::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_CloseTab"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_CLOSETAB; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  uint32_t m_uTabGroup = 0;
};

// Closes a tab group and stops the timeline when a tab was open (or the
// group to keep has one); with no tab open the timeline goes on.
class cVI2_2DAni_CloseTabOrContinue : public cVI2_2DAni {
 public:
  cVI2_2DAni_CloseTabOrContinue() { cVI2_2DAni_CloseTabOrContinue::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_CloseTabOrContinue"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_CLOSETABORCONTINUE; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  uint32_t m_uTabGroupClose = 0;
  uint32_t m_uTabGroupContinue = 0;
};

// Stops and rewinds its timeline on the PC; the other platforms' flags are
// kept for the editor only.
class cVI2_2DAni_BlockPlatform : public cVI2_2DAni {
 public:
  cVI2_2DAni_BlockPlatform() { cVI2_2DAni_BlockPlatform::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_BlockPlatform"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_BLOCKPLATFORM; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_LOGIC; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  bool m_bPC = false;
  bool m_bOSX = false;
  bool m_bLINUX = false;
  bool m_bXBOXONE = false;
  bool m_bXBOX360 = false;
  bool m_bPS4 = false;
};
