// The commands that change the look of the item owning their event: its
// position, scale, angle, corner colours and paper-and-stain tint. SetPos,
// SetScale, SetRot, SetColourSingle, SetColour and Center set a value once;
// Move, Scale, Rotate, ColourSingle and Colour ease from a start to an end
// value over their window; Saturate blends the tint amounts linearly.
// Every one acts on the owning item only and answers "continue".
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DAni.h"

// Three values set once (position, scale or rotation); the keys and the
// defaults are the class's.
class cVI2_2DAni_Set3 : public cVI2_2DAni {
 public:
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void Reset() override;

  float m_afValue[3] = {0.0f, 0.0f, 0.0f};

 protected:
  cVI2_2DAni_Set3(const char* const* apszKeys, float fDefault) : m_apszKeys(apszKeys), m_fDefault(fDefault) {}
  void AssignSet3(const cVI2_2DAni_Set3& other);

 private:
  const char* const* m_apszKeys;  // three JSON keys
  float m_fDefault;
};

class cVI2_2DAni_SetPos : public cVI2_2DAni_Set3 {
 public:
  cVI2_2DAni_SetPos();
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetPos"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETPOS; }
  int32_t GetCategory() const override { return VI2ANI_CAT_POSITION; }
  int32_t Execute(float fTime, float fStep) override;
};

class cVI2_2DAni_SetScale : public cVI2_2DAni_Set3 {
 public:
  cVI2_2DAni_SetScale();
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetScale"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETSCALE; }
  int32_t GetCategory() const override { return VI2ANI_CAT_SCALE; }
  int32_t Execute(float fTime, float fStep) override;
};

// Only the rotation about z turns the item; x and y are kept for the file.
class cVI2_2DAni_SetRot : public cVI2_2DAni_Set3 {
 public:
  cVI2_2DAni_SetRot();
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetRot"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETROT; }
  int32_t GetCategory() const override { return VI2ANI_CAT_ROTATION; }
  int32_t Execute(float fTime, float fStep) override;
};

// Puts the item at the centre of its parent, or parks it far off screen.
class cVI2_2DAni_Center : public cVI2_2DAni {
 public:
  cVI2_2DAni_Center() { cVI2_2DAni_Center::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Center"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_CENTER; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_POSITION; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  bool m_bOnScreen = false;
};

// Three values eased from start to destination (Move, Scale, Rotate).
class cVI2_2DAni_Ease3 : public cVI2_2DAni {
 public:
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  void Reset() override;
  float GetMaxVelInTime() const override { return m_fMaxVelIn; }
  void SetMaxVelInTime(float f) override { m_fMaxVelIn = f; }
  float GetMaxVelOutTime() const override { return m_fMaxVelOut; }
  void SetMaxVelOutTime(float f) override { m_fMaxVelOut = f; }
  const float* GetStartVec3() const override { return m_afStart; }
  const float* GetEndVec3() const override { return m_afDest; }
  void SetStartVec3(float fX, float fY, float fZ);
  void SetEndVec3(float fX, float fY, float fZ);

  float m_afStart[3] = {0.0f, 0.0f, 0.0f};
  float m_afDest[3] = {0.0f, 0.0f, 0.0f};
  float m_fMaxVelIn = 0.0f;
  float m_fMaxVelOut = 1.0f;

 protected:
  explicit cVI2_2DAni_Ease3(float fDefault) : m_fDefault(fDefault) {}
  void AssignEase3(const cVI2_2DAni_Ease3& other);

 private:
  float m_fDefault;
};

class cVI2_2DAni_Move : public cVI2_2DAni_Ease3 {
 public:
  cVI2_2DAni_Move() : cVI2_2DAni_Ease3(0.0f) { cVI2_2DAni_Ease3::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Move"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_MOVE; }
  int32_t GetCategory() const override { return VI2ANI_CAT_POSITION; }
  int32_t Execute(float fTime, float fStep) override;
};

class cVI2_2DAni_Scale : public cVI2_2DAni_Ease3 {
 public:
  cVI2_2DAni_Scale() : cVI2_2DAni_Ease3(1.0f) { cVI2_2DAni_Ease3::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Scale"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SCALE; }
  int32_t GetCategory() const override { return VI2ANI_CAT_SCALE; }
  int32_t Execute(float fTime, float fStep) override;
};

class cVI2_2DAni_Rotate : public cVI2_2DAni_Ease3 {
 public:
  cVI2_2DAni_Rotate() : cVI2_2DAni_Ease3(0.0f) { cVI2_2DAni_Ease3::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Rotate"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_ROTATE; }
  int32_t GetCategory() const override { return VI2ANI_CAT_ROTATION; }
  int32_t Execute(float fTime, float fStep) override;
};

// One colour for all four corners, set once.
class cVI2_2DAni_SetColourSingle : public cVI2_2DAni {
 public:
  cVI2_2DAni_SetColourSingle() { cVI2_2DAni_SetColourSingle::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetColourSingle"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETCOLOURSINGLE; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_COLOUR; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  const float* GetStartColour() const override { return m_afColour; }
  const float* GetStartColour(int32_t) const override { return m_afColour; }

  float m_afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A colour for each corner, set once.
class cVI2_2DAni_SetColour : public cVI2_2DAni {
 public:
  cVI2_2DAni_SetColour() { cVI2_2DAni_SetColour::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_SetColour"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SETCOLOUR; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_COLOUR; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  const float* GetStartColour(int32_t iCorner) const override;

  float m_aafColour[4][4] = {};
};

// One colour eased from start to destination on all four corners.
class cVI2_2DAni_ColourSingle : public cVI2_2DAni {
 public:
  cVI2_2DAni_ColourSingle() { cVI2_2DAni_ColourSingle::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_ColourSingle"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_COLOURSINGLE; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_COLOUR; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  float GetMaxVelInTime() const override { return m_fMaxVelIn; }
  void SetMaxVelInTime(float f) override { m_fMaxVelIn = f; }
  float GetMaxVelOutTime() const override { return m_fMaxVelOut; }
  void SetMaxVelOutTime(float f) override { m_fMaxVelOut = f; }
  const float* GetStartColour() const override { return m_afStart; }
  const float* GetEndColour() const override { return m_afDest; }
  const float* GetStartColour(int32_t) const override { return m_afStart; }
  const float* GetEndColour(int32_t) const override { return m_afDest; }

  float m_afStart[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_afDest[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_fMaxVelIn = 0.0f;
  float m_fMaxVelOut = 1.0f;
};

// Each corner's colour eased from its start to its destination.
class cVI2_2DAni_Colour : public cVI2_2DAni {
 public:
  cVI2_2DAni_Colour() { cVI2_2DAni_Colour::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Colour"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_COLOUR; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_COLOUR; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;
  float GetMaxVelInTime() const override { return m_fMaxVelIn; }
  void SetMaxVelInTime(float f) override { m_fMaxVelIn = f; }
  float GetMaxVelOutTime() const override { return m_fMaxVelOut; }
  void SetMaxVelOutTime(float f) override { m_fMaxVelOut = f; }
  const float* GetStartColour(int32_t iCorner) const override;
  const float* GetEndColour(int32_t iCorner) const override;

  float m_aafStart[4][4] = {};
  float m_aafDest[4][4] = {};
  float m_fMaxVelIn = 0.0f;
  float m_fMaxVelOut = 1.0f;
};

// The paper-and-stain tint: desaturation and tone blended linearly over
// the window, the tint's two colours set on every run.
class cVI2_2DAni_Saturate : public cVI2_2DAni {
 public:
  cVI2_2DAni_Saturate() { cVI2_2DAni_Saturate::Reset(); }
  cVI2_2DAni* Clone() const override;
  const char* GetName() const override { return "cVI2_2DAni_Saturate"; }
  uint16_t GetAniType() const override { return VI2UI_TYPE_ANI_SATURATE; }
  void Reset() override;
  int32_t GetCategory() const override { return VI2ANI_CAT_COLOUR; }
  int32_t Execute(float fTime, float fStep) override;
  bool SaveJSON(Json::Value& value) const override;
  bool LoadJSON(const Json::Value& value) override;

  float m_fDesatStart = 0.0f;
  float m_fDesatEnd = 0.5f;
  float m_fToneStart = 0.0f;
  float m_fToneEnd = 1.0f;
  float m_afPaperTone[4] = {1.0f, 1.0f, 0.9f, 0.5f};
  float m_afStainTone[4] = {1.0f, 0.2f, 0.05f, 0.0f};
};
