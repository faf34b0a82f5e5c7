/*
 * Puts position, scale, rotation, colour and tint values on the item that owns the command. The
 * set commands write stored values and then call ShortCommandJump, while the eased ones ask
 * GetVec3At or GetColourAt for the value at the given time and write it on every Execute. Saturate
 * works out its own straight-line blend. Small helpers and key tables shared by the classes turn
 * the float arrays into JSON and back, so the order of a table decides which component a saved
 * number belongs to.
 */
#include "common/ui/cVI2_2DAni_Transform.h"

#include <json/json.h>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_JsonRead.h"

namespace cVI2_2DAni_TransformDetail {
using cVI2_JsonRead::Float;
using cVI2_JsonRead::Member;

// The place of a key in its table is the index into the float array saved with it. Swapping two
// entries would swap those axes when an existing file is loaded.
const char* const kPositionKeys[3] = {"m_positionx", "m_positiony", "m_positionz"};
const char* const kScaleKeys[3] = {"m_scalex", "m_scaley", "m_scalez"};
const char* const kRotationKeys[3] = {"m_rotx", "m_roty", "m_rotz"};
// These serve both vectors and colours. Vectors use the first three keys; for colours x, y, z and
// w stand for red, green, blue and alpha.
const char* const kStartKeys[4] = {"m_startx", "m_starty", "m_startz", "m_startw"};
const char* const kDestKeys[4] = {"m_destx", "m_desty", "m_destz", "m_destw"};
const char* const kCornerKeys[4] = {"0", "1", "2", "3"};

// Neither array is checked against n, so both must hold at least n entries. The widening to double
// loses nothing, and a float comes back from it unchanged.
void SaveFloats(Json::Value& value, const char* const* apszKeys, const float* pValues, int32_t n) {
  for (int32_t i = 0; i < n; ++i) value[apszKeys[i]] = static_cast<double>(pValues[i]);
}
void LoadFloats(const Json::Value& value, const char* const* apszKeys, float* pValues, int32_t n) {
  for (int32_t i = 0; i < n; ++i) pValues[i] = Float(Member(value, apszKeys[i]));
}
// Four corner colours saved component first: "m_startx" {"0": r of corner
// 0, "1": r of corner 1, ...}, then "m_starty" for green, and so on.
void SaveCorners(Json::Value& value, const char* const* apszKeys, const float (&aafCorners)[4][4]) {
  // Memory is ordered by corner and the file by component, so the indices trade places here: the
  // green of corner 2 is aafCorners[2][1] and is saved under "m_starty", key "2".
  for (int32_t c = 0; c < 4; ++c) {
    // The non-const operator[] adds the member if it is not there yet, and the reference then lets
    // the four corners be written into it.
    Json::Value& component = value[apszKeys[c]];
    for (int32_t corner = 0; corner < 4; ++corner)
      component[kCornerKeys[corner]] = static_cast<double>(aafCorners[corner][c]);
  }
}
// The reverse of SaveCorners: the outer key picks the component, the inner key the corner. Both
// must keep the same index order or colours would come back transposed.
void LoadCorners(const Json::Value& value, const char* const* apszKeys, float (&aafCorners)[4][4]) {
  for (int32_t c = 0; c < 4; ++c) {
    const Json::Value& component = Member(value, apszKeys[c]);
    for (int32_t corner = 0; corner < 4; ++corner) aafCorners[corner][c] = Float(Member(component, kCornerKeys[corner]));
  }
}
void SaveEase(Json::Value& value, float fIn, float fOut) {
  value["m_max_vel_in_time"] = static_cast<double>(fIn);
  value["m_max_vel_out_time"] = static_cast<double>(fOut);
}
void LoadEase(const Json::Value& value, float& fIn, float& fOut) {
  fIn = Float(Member(value, "m_max_vel_in_time"));
  fOut = Float(Member(value, "m_max_vel_out_time"));
}
void Fill(float* pValues, int32_t n, float f) {
  for (int32_t i = 0; i < n; ++i) pValues[i] = f;
}
void Copy(float* pTo, const float* pFrom, int32_t n) {
  for (int32_t i = 0; i < n; ++i) pTo[i] = pFrom[i];
}
cVI2_Colour ToColour(const float* p) { return cVI2_Colour{p[0], p[1], p[2], p[3]}; }

// Writes one corner of the item's colour record (which marks it changed).
void WriteCorner(cVI2_2DP& item, int32_t iCorner, const float* pColour) {
  // This reaches the colour record only. Callers go on to MarkColoursChanged for the marks on the
  // item itself.
  item.GetColours().SetCorner(iCorner, ToColour(pColour));
}
// The item's two colour marks, which also ask its scene for a refresh.
void MarkColoursChanged(cVI2_2DP& item) { item.MarkDirty(cVI2_2DP::kDirtyColour | cVI2_2DP::kDirtyAppearance); }
}  // namespace cVI2_2DAni_TransformDetail

using namespace cVI2_2DAni_TransformDetail;

// --- Three values set once
void cVI2_2DAni_Set3::Reset() {
  cVI2_2DAni::Reset();
  // The default comes from the constructor of the concrete class: 1 for a scale, 0 for a position
  // or a rotation.
  Fill(m_afValue, 3, m_fDefault);
}

// The key table and the default are not copied. The clone is built as the same concrete class, so
// its own constructor has already set them.
void cVI2_2DAni_Set3::AssignSet3(const cVI2_2DAni_Set3& other) {
  AssignBase(other);
  Copy(m_afValue, other.m_afValue, 3);
}

bool cVI2_2DAni_Set3::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  SaveFloats(value, m_apszKeys, m_afValue, 3);
  return true;
}

bool cVI2_2DAni_Set3::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  LoadFloats(value, m_apszKeys, m_afValue, 3);
  return true;
}

// The base constructor must store the keys and the default first, since Reset fills the values
// from that default. The qualified name calls exactly this Reset with no virtual dispatch.
cVI2_2DAni_SetPos::cVI2_2DAni_SetPos() : cVI2_2DAni_Set3(kPositionKeys, 0.0f) { cVI2_2DAni_Set3::Reset(); }
cVI2_2DAni_SetScale::cVI2_2DAni_SetScale() : cVI2_2DAni_Set3(kScaleKeys, 1.0f) { cVI2_2DAni_Set3::Reset(); }
cVI2_2DAni_SetRot::cVI2_2DAni_SetRot() : cVI2_2DAni_Set3(kRotationKeys, 0.0f) { cVI2_2DAni_Set3::Reset(); }

cVI2_2DAni* cVI2_2DAni_SetPos::Clone() const {
  auto* pClone = new cVI2_2DAni_SetPos();
  pClone->AssignSet3(*this);
  return pClone;
}
cVI2_2DAni* cVI2_2DAni_SetScale::Clone() const {
  auto* pClone = new cVI2_2DAni_SetScale();
  pClone->AssignSet3(*this);
  return pClone;
}
cVI2_2DAni* cVI2_2DAni_SetRot::Clone() const {
  auto* pClone = new cVI2_2DAni_SetRot();
  pClone->AssignSet3(*this);
  return pClone;
}

int32_t cVI2_2DAni_SetPos::Execute(float, float) {
  // The depth is kept for the file; a front-end item has none.
  if (cVI2_2DP* pItem = GetItem()) pItem->SetPosition(m_afValue[0], m_afValue[1]);
  // The jump is made with or without an item, so a command that finds none does not hold up its
  // event.
  ShortCommandJump();
  return VI2ANI_RESULT_CONTINUE;
}

int32_t cVI2_2DAni_SetScale::Execute(float, float) {
  if (cVI2_2DP* pItem = GetItem()) pItem->SetScale(m_afValue[0], m_afValue[1], m_afValue[2]);
  ShortCommandJump();
  return VI2ANI_RESULT_CONTINUE;
}

int32_t cVI2_2DAni_SetRot::Execute(float, float) {
  // Only the third angle, the turn in the plane of the screen, reaches the item. The first two are
  // loaded and saved but have no effect here.
  if (cVI2_2DP* pItem = GetItem()) pItem->SetAngle(m_afValue[2]);
  ShortCommandJump();
  return VI2ANI_RESULT_CONTINUE;
}

// --- Center
cVI2_2DAni* cVI2_2DAni_Center::Clone() const {
  auto* pClone = new cVI2_2DAni_Center();
  pClone->AssignBase(*this);
  pClone->m_bOnScreen = m_bOnScreen;
  return pClone;
}

void cVI2_2DAni_Center::Reset() {
  cVI2_2DAni::Reset();
  m_bOnScreen = false;
}

int32_t cVI2_2DAni_Center::Execute(float, float) {
  // Off screen means far beyond any screen the UI lays out.
  if (cVI2_2DP* pItem = GetItem()) pItem->SetPosition(m_bOnScreen ? 0.0f : 5000.0f, m_bOnScreen ? 0.0f : 5000.0f);
  // No short-command jump here, unlike in the set commands above, so the position is written again
  // each time the command is executed.
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_Center::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_bOnScreen"] = m_bOnScreen;
  return true;
}

bool cVI2_2DAni_Center::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_bOnScreen = cVI2_JsonRead::Bool(Member(value, "m_bOnScreen"));
  return true;
}

// --- Three values eased
void cVI2_2DAni_Ease3::Reset() {
  cVI2_2DAni::Reset();
  // Start and destination get the same default, so a new command describes no change until one of
  // them is set or loaded.
  Fill(m_afStart, 3, m_fDefault);
  Fill(m_afDest, 3, m_fDefault);
  m_fMaxVelIn = 0.0f;
  m_fMaxVelOut = 1.0f;
}

// Copies what Reset and LoadJSON fill. The default value itself is left out, since each concrete
// constructor supplies it.
void cVI2_2DAni_Ease3::AssignEase3(const cVI2_2DAni_Ease3& other) {
  AssignBase(other);
  Copy(m_afStart, other.m_afStart, 3);
  Copy(m_afDest, other.m_afDest, 3);
  m_fMaxVelIn = other.m_fMaxVelIn;
  m_fMaxVelOut = other.m_fMaxVelOut;
}

void cVI2_2DAni_Ease3::SetStartVec3(float fX, float fY, float fZ) {
  m_afStart[0] = fX;
  m_afStart[1] = fY;
  m_afStart[2] = fZ;
}

void cVI2_2DAni_Ease3::SetEndVec3(float fX, float fY, float fZ) {
  m_afDest[0] = fX;
  m_afDest[1] = fY;
  m_afDest[2] = fZ;
}

bool cVI2_2DAni_Ease3::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  SaveEase(value, m_fMaxVelIn, m_fMaxVelOut);
  // The count of 3 stops short of the fourth key in the shared tables, so no w component is
  // written for a vector.
  SaveFloats(value, kStartKeys, m_afStart, 3);
  SaveFloats(value, kDestKeys, m_afDest, 3);
  return true;
}

bool cVI2_2DAni_Ease3::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  LoadEase(value, m_fMaxVelIn, m_fMaxVelOut);
  LoadFloats(value, kStartKeys, m_afStart, 3);
  LoadFloats(value, kDestKeys, m_afDest, 3);
  return true;
}

cVI2_2DAni* cVI2_2DAni_Move::Clone() const {
  auto* pClone = new cVI2_2DAni_Move();
  pClone->AssignEase3(*this);
  return pClone;
}
cVI2_2DAni* cVI2_2DAni_Scale::Clone() const {
  auto* pClone = new cVI2_2DAni_Scale();
  pClone->AssignEase3(*this);
  return pClone;
}
cVI2_2DAni* cVI2_2DAni_Rotate::Clone() const {
  auto* pClone = new cVI2_2DAni_Rotate();
  pClone->AssignEase3(*this);
  return pClone;
}

int32_t cVI2_2DAni_Move::Execute(float fTime, float) {
  // Left without a value on purpose: it is read only after GetVec3At has returned true. On false
  // the item keeps the position it had. The third value is worked out but not used for a position.
  float afValue[3];
  cVI2_2DP* pItem = GetItem();
  if (pItem && GetVec3At(fTime, afValue)) pItem->SetPosition(afValue[0], afValue[1]);
  return VI2ANI_RESULT_CONTINUE;
}

int32_t cVI2_2DAni_Scale::Execute(float fTime, float) {
  float afValue[3];
  cVI2_2DP* pItem = GetItem();
  // Scale is the one eased vector here that hands all three components to the item.
  if (pItem && GetVec3At(fTime, afValue)) pItem->SetScale(afValue[0], afValue[1], afValue[2]);
  return VI2ANI_RESULT_CONTINUE;
}

int32_t cVI2_2DAni_Rotate::Execute(float fTime, float) {
  float afValue[3];
  cVI2_2DP* pItem = GetItem();
  // As with SetRot, only the third component is an angle the item takes.
  if (pItem && GetVec3At(fTime, afValue)) pItem->SetAngle(afValue[2]);
  return VI2ANI_RESULT_CONTINUE;
}

// --- SetColourSingle
cVI2_2DAni* cVI2_2DAni_SetColourSingle::Clone() const {
  auto* pClone = new cVI2_2DAni_SetColourSingle();
  pClone->AssignBase(*this);
  Copy(pClone->m_afColour, m_afColour, 4);
  return pClone;
}

void cVI2_2DAni_SetColourSingle::Reset() {
  cVI2_2DAni::Reset();
  // All four components start at 1, which is opaque white.
  Fill(m_afColour, 4, 1.0f);
}

int32_t cVI2_2DAni_SetColourSingle::Execute(float, float) {
  if (cVI2_2DP* pItem = GetItem()) pItem->SetColour(m_afColour[0], m_afColour[1], m_afColour[2], m_afColour[3]);
  ShortCommandJump();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_SetColourSingle::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  // The single colour goes under the start keys, the same names ColourSingle uses for its start
  // colour.
  SaveFloats(value, kStartKeys, m_afColour, 4);
  return true;
}

bool cVI2_2DAni_SetColourSingle::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  LoadFloats(value, kStartKeys, m_afColour, 4);
  return true;
}

// --- SetColour
cVI2_2DAni* cVI2_2DAni_SetColour::Clone() const {
  auto* pClone = new cVI2_2DAni_SetColour();
  pClone->AssignBase(*this);
  for (int32_t i = 0; i < 4; ++i) Copy(pClone->m_aafColour[i], m_aafColour[i], 4);
  return pClone;
}

void cVI2_2DAni_SetColour::Reset() {
  cVI2_2DAni::Reset();
  for (float(&afCorner)[4] : m_aafColour) Fill(afCorner, 4, 1.0f);
}

// Gives a pointer into the command's own array, so it lasts no longer than the command, and later
// changes show through it. Callers have to expect null for a corner outside 0 to 3.
const float* cVI2_2DAni_SetColour::GetStartColour(int32_t iCorner) const {
  return iCorner >= 0 && iCorner < 4 ? m_aafColour[iCorner] : nullptr;
}

int32_t cVI2_2DAni_SetColour::Execute(float, float) {
  if (cVI2_2DP* pItem = GetItem()) {
    for (int32_t i = 0; i < 4; ++i) WriteCorner(*pItem, i, m_aafColour[i]);
    // One call after the loop covers all four corners.
    MarkColoursChanged(*pItem);
  }
  ShortCommandJump();
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_SetColour::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  // Each start key holds an object with four corners here, while SetColourSingle stores a plain
  // number under the same key. The two layouts cannot be read in place of each other.
  SaveCorners(value, kStartKeys, m_aafColour);
  return true;
}

bool cVI2_2DAni_SetColour::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  LoadCorners(value, kStartKeys, m_aafColour);
  return true;
}

// --- ColourSingle
cVI2_2DAni* cVI2_2DAni_ColourSingle::Clone() const {
  auto* pClone = new cVI2_2DAni_ColourSingle();
  pClone->AssignBase(*this);
  Copy(pClone->m_afStart, m_afStart, 4);
  Copy(pClone->m_afDest, m_afDest, 4);
  pClone->m_fMaxVelIn = m_fMaxVelIn;
  pClone->m_fMaxVelOut = m_fMaxVelOut;
  return pClone;
}

void cVI2_2DAni_ColourSingle::Reset() {
  cVI2_2DAni::Reset();
  Fill(m_afStart, 4, 1.0f);
  Fill(m_afDest, 4, 1.0f);
  m_fMaxVelIn = 0.0f;
  m_fMaxVelOut = 1.0f;
}

int32_t cVI2_2DAni_ColourSingle::Execute(float fTime, float) {
  float afColour[4];
  cVI2_2DP* pItem = GetItem();
  // The tests run in this order so that the colour is asked for only when there is an item to take
  // it, and afColour is read only once it has been filled.
  if (pItem && GetColourAt(fTime, afColour)) pItem->SetColour(afColour[0], afColour[1], afColour[2], afColour[3]);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_ColourSingle::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  SaveEase(value, m_fMaxVelIn, m_fMaxVelOut);
  SaveFloats(value, kStartKeys, m_afStart, 4);
  SaveFloats(value, kDestKeys, m_afDest, 4);
  return true;
}

bool cVI2_2DAni_ColourSingle::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  LoadEase(value, m_fMaxVelIn, m_fMaxVelOut);
  LoadFloats(value, kStartKeys, m_afStart, 4);
  LoadFloats(value, kDestKeys, m_afDest, 4);
  return true;
}

// --- Colour
cVI2_2DAni* cVI2_2DAni_Colour::Clone() const {
  auto* pClone = new cVI2_2DAni_Colour();
  pClone->AssignBase(*this);
  // Copy works on a flat run of floats, so the colours are copied one corner at a time.
  for (int32_t i = 0; i < 4; ++i) {
    Copy(pClone->m_aafStart[i], m_aafStart[i], 4);
    Copy(pClone->m_aafDest[i], m_aafDest[i], 4);
  }
  pClone->m_fMaxVelIn = m_fMaxVelIn;
  pClone->m_fMaxVelOut = m_fMaxVelOut;
  return pClone;
}

void cVI2_2DAni_Colour::Reset() {
  cVI2_2DAni::Reset();
  for (int32_t i = 0; i < 4; ++i) {
    Fill(m_aafStart[i], 4, 1.0f);
    Fill(m_aafDest[i], 4, 1.0f);
  }
  m_fMaxVelIn = 0.0f;
  m_fMaxVelOut = 1.0f;
}

const float* cVI2_2DAni_Colour::GetStartColour(int32_t iCorner) const {
  return iCorner >= 0 && iCorner < 4 ? m_aafStart[iCorner] : nullptr;
}

// The counterpart of GetStartColour, with the same null result outside 0 to 3.
const float* cVI2_2DAni_Colour::GetEndColour(int32_t iCorner) const {
  return iCorner >= 0 && iCorner < 4 ? m_aafDest[iCorner] : nullptr;
}

int32_t cVI2_2DAni_Colour::Execute(float fTime, float) {
  cVI2_2DP* pItem = GetItem();
  if (!pItem) return VI2ANI_RESULT_CONTINUE;
  for (int32_t i = 0; i < 4; ++i) {
    float afColour[4];
    // Each corner is eased by itself. A corner without a value at this time keeps its colour and
    // does not stop the others.
    if (!GetColourAt(fTime, afColour, i)) continue;
    WriteCorner(*pItem, i, afColour);
    // Placed inside the loop so that an item with no corner written is not marked and asks for no
    // refresh. Marking it again for a further corner sets the same marks.
    MarkColoursChanged(*pItem);
  }
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_Colour::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  SaveEase(value, m_fMaxVelIn, m_fMaxVelOut);
  SaveCorners(value, kStartKeys, m_aafStart);
  SaveCorners(value, kDestKeys, m_aafDest);
  return true;
}

bool cVI2_2DAni_Colour::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  LoadEase(value, m_fMaxVelIn, m_fMaxVelOut);
  LoadCorners(value, kStartKeys, m_aafStart);
  LoadCorners(value, kDestKeys, m_aafDest);
  return true;
}

// --- Saturate
namespace cVI2_2DAni_TransformDetail {
// The tint's keys with the field each one holds, saved and loaded in this
// order.
struct SaturateKey {
  const char* pszKey;
  // Each row sets exactly one of the two member pointers. SaturateField tests this one and
  // otherwise follows pColour without a test, so a row with both null must not exist.
  float cVI2_2DAni_Saturate::*pAmount;
  float (cVI2_2DAni_Saturate::*pColour)[4];
  // The index into the colour array, from 0 to 3. It is ignored in rows that name a single amount.
  int32_t iComponent;
};
// Clone, SaveJSON and LoadJSON all walk this table, so one new row carries a field through the
// three of them. Its default has to be added to Reset by hand.
const SaturateKey kSaturateKeys[] = {
    {"m_DesatStart", &cVI2_2DAni_Saturate::m_fDesatStart, nullptr, 0},
    {"m_DesatEnd", &cVI2_2DAni_Saturate::m_fDesatEnd, nullptr, 0},
    {"m_ToneStart", &cVI2_2DAni_Saturate::m_fToneStart, nullptr, 0},
    {"m_ToneEnd", &cVI2_2DAni_Saturate::m_fToneEnd, nullptr, 0},
    {"m_PaperToneR", nullptr, &cVI2_2DAni_Saturate::m_afPaperTone, 0},
    {"m_PaperToneG", nullptr, &cVI2_2DAni_Saturate::m_afPaperTone, 1},
    {"m_PaperToneB", nullptr, &cVI2_2DAni_Saturate::m_afPaperTone, 2},
    {"m_PaperToneA", nullptr, &cVI2_2DAni_Saturate::m_afPaperTone, 3},
    {"m_StainToneR", nullptr, &cVI2_2DAni_Saturate::m_afStainTone, 0},
    {"m_StainToneG", nullptr, &cVI2_2DAni_Saturate::m_afStainTone, 1},
    {"m_StainToneB", nullptr, &cVI2_2DAni_Saturate::m_afStainTone, 2},
    {"m_StainToneA", nullptr, &cVI2_2DAni_Saturate::m_afStainTone, 3},
};
// Returns a reference so that Clone and LoadJSON can assign through it. The row "m_StainToneG",
// for example, has no pAmount and leads to m_afStainTone[1].
float& SaturateField(cVI2_2DAni_Saturate& command, const SaturateKey& key) {
  return key.pAmount ? command.*key.pAmount : (command.*key.pColour)[key.iComponent];
}
// Chosen for a const command, as in SaveJSON and for the source in Clone; it returns the value and
// so gives no way to change the field.
float SaturateField(const cVI2_2DAni_Saturate& command, const SaturateKey& key) {
  return key.pAmount ? command.*key.pAmount : (command.*key.pColour)[key.iComponent];
}
}  // namespace cVI2_2DAni_TransformDetail

cVI2_2DAni* cVI2_2DAni_Saturate::Clone() const {
  auto* pClone = new cVI2_2DAni_Saturate();
  pClone->AssignBase(*this);
  for (const SaturateKey& key : kSaturateKeys)
    SaturateField(*pClone, key) = SaturateField(*this, key);
  return pClone;
}

void cVI2_2DAni_Saturate::Reset() {
  cVI2_2DAni::Reset();
  m_fDesatStart = 0.0f;
  // By default the first amount rises only to 0.5, while the second runs the full way to 1.
  m_fDesatEnd = 0.5f;
  m_fToneStart = 0.0f;
  m_fToneEnd = 1.0f;
  const float afPaper[4] = {1.0f, 1.0f, 0.9f, 0.5f};
  const float afStain[4] = {1.0f, 0.2f, 0.05f, 0.0f};
  Copy(m_afPaperTone, afPaper, 4);
  Copy(m_afStainTone, afStain, 4);
}

// Blends the two tint amounts over the command's time window. With the defaults, a start of 10 and
// a length of 20, time 15 gives a fraction of 0.25, so the amounts are 0.125 and 0.25.
int32_t cVI2_2DAni_Saturate::Execute(float fTime, float) {
  cVI2_2DP* pItem = GetItem();
  if (!pItem) return VI2ANI_RESULT_CONTINUE;
  float fDesat = 0.0f;
  float fTone = 0.0f;
  if (fTime < m_time_start) {
    // Before the window the tint is switched off and both amounts stay 0; they are still written
    // to the item below, along with the colours.
    pItem->SetSaturated(false);
  } else if (fTime > m_time_start + m_length || m_length == 0.0f) {
    // Past the window (or a window without duration): the end amounts,
    // the tint left on or off as it was.
    fDesat = m_fDesatEnd;
    fTone = m_fToneEnd;
  } else {
    // The branch above has taken a length of 0, so this cannot divide by zero. Both ends of the
    // window belong here: the fraction is 0 exactly at the start and 1 exactly at the end.
    const float f = (fTime - m_time_start) / m_length;
    fDesat = m_fDesatStart + (m_fDesatEnd - m_fDesatStart) * f;
    fTone = m_fToneStart + (m_fToneEnd - m_fToneStart) * f;
    pItem->SetSaturated(true);
  }
  // The amounts and the two colours are written in all three cases. Only the on or off state
  // differs between them.
  pItem->SetSaturateValue1(fDesat);
  pItem->SetSaturateValue2(fTone);
  pItem->SetSaturateColour1(m_afPaperTone);
  pItem->SetSaturateColour2(m_afStainTone);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_Saturate::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  for (const SaturateKey& key : kSaturateKeys)
    value[key.pszKey] = static_cast<double>(SaturateField(*this, key));
  return true;
}

bool cVI2_2DAni_Saturate::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  // The command is not const here, so the overload that returns a reference is picked and the
  // loaded number lands in the field itself.
  for (const SaturateKey& key : kSaturateKeys) SaturateField(*this, key) = Float(Member(value, key.pszKey));
  return true;
}
