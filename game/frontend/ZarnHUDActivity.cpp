/*
 * Turns activities outside the camera view into arrows and distance labels. Each graphical update
 * first runs Track, which matches the activity manager's owners to entries, drops stale ones and
 * has PlaceArrow fill in the rest; then Draw paints the result, with LayOutLabels choosing which
 * labels show. Live entries stay packed in the first m_Count slots of m_Entries, and the loops
 * rely on that. Screen positions are in pixels from the screen centre with y up.
 */
#include "game/frontend/ZarnHUDActivity.h"

#include <cmath>
#include <cstdio>

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/FM_Font.h"
#include "common/ui/cRM_Texture.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/match/ActivityMan.h"
#include "game/render/CameraMan.h"
#include "game/render/CoordinateTransformation.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/Trackable.h"

static const QebClassInfo s_ZarnHUDActivityInfo = {"ZarnHUDActivity", 0, sizeof(ZarnHUDActivity), &CLSID_ZarnHUDActivity, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDActivity::c_class(&s_ZarnHUDActivityInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDActivity>, kCategoryEntity, nullptr);

// Empties the entry list but leaves m_bEnabled as it was.
void ZarnHUDActivity::Initialize() {
  BaseEntity::Initialize();
  m_Count = 0;
  for (Entry& e : m_Entries) {
    e.m_bActive = false;
    e.m_Text.clear();
  }
  m_MinimumInterest = 0;
}

namespace ZarnHUDActivityLocal {

// The four characters packed into one number, the first in the lowest byte: 'P', 'o', 's', '2'
// give 0x32736F50.
constexpr uint32_t kPos2 = static_cast<uint32_t>('P') | (static_cast<uint32_t>('o') << 8) |
                           (static_cast<uint32_t>('s') << 16) | (static_cast<uint32_t>('2') << 24);

// On false afOut is left unwritten, so callers must test the result before reading the position.
bool PeekPosition(const ActivityOwner& owner, float afOut[2]) {
  TrackableQuery query;
  if (!ActivityMan::PeekOwner(owner, kPos2, query)) return false;
  query.GetVector2(afOut[0], afOut[1]);
  return true;
}

// A world point in pixels from the screen centre (y up), through the
// camera as its last tick placed it.
bool ToScreen(const CameraMan& camera, const float afWorld[2], float fWidth, float fHeight, float afOut[2]) {
  float n[2];
  if (!CCoordinateTransformation::WorldToNormalised(camera.GetLogicalView(), afWorld, n)) return false;
  // Normalised coordinates have their centre at 0.5: on a screen 1920 wide, 0.75 becomes 480
  // pixels right of the centre.
  afOut[0] = (n[0] - 0.5f) * fWidth;
  afOut[1] = (n[1] - 0.5f) * fHeight;
  return true;
}

}  // namespace ZarnHUDActivityLocal

float ZarnHUDActivity::GraphicalUpdate(float fGraphicalTime) {
  BaseEntity::GraphicalUpdate(fGraphicalTime);
  const cVI2_2DSystem* pUi = cVI2_2DSystem::PeekInstance();
  // Without the UI system there is no screen size to track over, so Draw works with the entries as
  // they stand.
  if (pUi != nullptr) Track(pUi->GetScreenWidth(), pUi->GetScreenHeight());
  Draw();
  return 0.0f;
}

void ZarnHUDActivity::Draw() const {
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!m_bEnabled || (pCache != nullptr && pCache->m_bRoundResultsShown) || pHud == nullptr ||
      pHud->GetNamePlateLayer() < 0)
    return;
  const int32_t iLayer = pHud->GetNamePlateLayer();
  FM_Font* pFont = ZarnHUDDraw::FindFont(ZarnHUDDraw::kPlateFace, 18);
  const cRM_Texture* pArrow = ZarnHUDDraw::FindIcon(0, "HU_SideArrow_01.png");
  // The labels sit 1.5 arrow heights in (the plain arrow's own without the art).
  const float fArrowLength = pArrow != nullptr ? static_cast<float>(pArrow->GetHeight()) : 34.0f;
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f}, afShadow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float afEdge[4] = {0.0f, 0.0f, 0.0f, 0.7f};
  // Over the plates, which share the layer (their orders run to 200).
  constexpr int32_t kOrder = 300;
  const uint32_t uCount = m_Count < kMaxEntries ? m_Count : kMaxEntries;
  float afLabels[kMaxEntries][2] = {};
  bool abShown[kMaxEntries] = {};
  if (pFont != nullptr) {
    // The widest label ("9999") of the face, and its line.
    ZarnHUDDraw::PrepareText(pFont, "9999", false);
    LayOutLabels(m_Entries.data(), uCount, fArrowLength, static_cast<float>(pFont->GetTextWidth("9999", false)),
                 pFont->GetLineHeight(), afLabels, abShown);
  }
  for (uint32_t u = 0; u < uCount; ++u) {
    const Entry& e = m_Entries[u];
    if (!e.m_bActive) continue;
    // The arrow points outwards, at the activity: its tip at the arrow's place.
    const float fOut = 1.5707964f + e.m_Angle;
    if (pArrow != nullptr) {
      // The art points right: turned outwards, its middle half its length in.
      const float fLength = static_cast<float>(pArrow->GetWidth()) * e.m_Scale;
      const float fHalf = fLength * 0.5f;
      ZarnHUDDraw::DrawTurnedTexturedQuad(iLayer, pArrow->GetTextureName(), pArrow->GetTexRect(),
                                          e.m_Arrow[0] - std::cos(fOut) * fHalf, e.m_Arrow[1] - std::sin(fOut) * fHalf,
                                          fLength, static_cast<float>(pArrow->GetHeight()) * e.m_Scale, fOut, afWhite,
                                          kOrder + 1);
    } else {
      ZarnHUDDraw::NoteMissingArt();
      // Without the texture the arrow is drawn twice: a dark one 4 units longer, then the white
      // one an order higher, which leaves a dark rim.
      ZarnHUDDraw::DrawArrow(iLayer, e.m_Arrow[0], e.m_Arrow[1], (fArrowLength + 4.0f) * e.m_Scale, fOut, afEdge, kOrder);
      ZarnHUDDraw::DrawArrow(iLayer, e.m_Arrow[0], e.m_Arrow[1], fArrowLength * e.m_Scale, fOut, afWhite, kOrder + 1);
    }
    // Labels need the font, so without one just the arrows appear. abShown also stays false in
    // that case, as LayOutLabels was not run.
    if (pFont == nullptr || e.m_Text.empty() || !abShown[u]) continue;
    const float tx = afLabels[u][0];
    const float ty = afLabels[u][1];
    ZarnHUDDraw::PrepareText(pFont, e.m_Text.c_str(), false);
    pFont->SetBox(0.0f, 0.0f, 0.0f, 0.0f);
    ZarnHUDDraw::DrawShadowedText(*pFont, iLayer, tx, ty - pFont->GetLineHeight() / 2.0f, e.m_Text.c_str(),
                                  afWhite, afShadow, 1.0f, -1.0f, kOrder + 2, kOrder + 3, false);
  }
}

// Works in two passes, because deciding whether a label is covered needs the final positions of
// all the others. Both output arrays must have room for uCount elements.
void ZarnHUDActivity::LayOutLabels(const Entry* pEntries, uint32_t uCount, float fArrowLength, float fLabelWidth,
                                   float fLineHeight, float (*pafOut)[2], bool* pbShown) {
  for (uint32_t u = 0; u < uCount; ++u) {
    const Entry& e = pEntries[u];
    // m_Angle is 0 for an arrow at the top and negative towards the right, so this step leads
    // inwards. On a screen 1080 high the top arrow sits at (0, 486), and with an arrow length of
    // 34 its label lands at (0, 435).
    pafOut[u][0] = e.m_Arrow[0] + 1.5f * fArrowLength * std::sin(e.m_Angle);
    pafOut[u][1] = e.m_Arrow[1] - 1.5f * fArrowLength * std::cos(e.m_Angle);
  }
  for (uint32_t u = 0; u < uCount; ++u) {
    pbShown[u] = pEntries[u].m_bActive;
    const int32_t iDistance = pEntries[u].m_Distance;
    for (uint32_t v = 0; v < uCount && pbShown[u]; ++v) {
      if (v == u || !pEntries[v].m_bActive) continue;
      const bool bCovers = std::fabs(pafOut[v][0] - pafOut[u][0]) < fLabelWidth &&
                           std::fabs(pafOut[v][1] - pafOut[u][1]) < fLineHeight;
      const int32_t iOther = pEntries[v].m_Distance;
      // The other entry counts when it is active, even if its own label has been hidden, so the
      // outcome does not depend on the order of the walk. At equal distances the lower index wins,
      // which keeps two labels from hiding each other.
      if (bCovers && (iOther < iDistance || (iOther == iDistance && v < u))) pbShown[u] = false;
    }
  }
}

// Closes the gap with the last entry, so the order of entries is not kept. With four entries,
// removing index 1 moves entry 3 into slot 1 and resets slot 3. uIndex must be below m_Count, or
// the count would drop for a slot that holds no entry.
void ZarnHUDActivity::RemoveEntry(uint32_t uIndex) {
  m_Entries[uIndex].m_bActive = false;
  --m_Count;
  if (uIndex != m_Count) m_Entries[uIndex] = m_Entries[m_Count];
  m_Entries[m_Count] = Entry();
}

// Runs in two stages: first it marks the entries whose owners still deserve an arrow and adds new
// ones, then it removes or places each entry. An early return leaves the entries of the last
// tracked frame untouched.
void ZarnHUDActivity::Track(float fWidth, float fHeight) {
  using namespace ZarnHUDActivityLocal;
  if (!m_bEnabled) return;
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache != nullptr && pCache->m_bRoundResultsShown) return;
  ActivityMan* pActivities = ActivityMan::GetInstance();
  const CameraMan* pCamera = CameraMan::GetInstance();
  // The negated comparisons also turn away a NaN size, which a plain "<= 0" test would let
  // through.
  if (pActivities == nullptr || pCamera == nullptr || !(fWidth > 0.0f) || !(fHeight > 0.0f)) return;
  int32_t iCount = 0;
  const ActivityOwner* pOwners =
      pActivities->GetOwnersByInterest(static_cast<int32_t>(m_MinimumInterest), kMaxInterest, iCount);
  float afMin[2], afMax[2];
  pCamera->GetViewBounds(afMin, afMax);
  // At most eight owners are taken each frame, the latest activities first;
  // an owner new this frame finds room only once an old entry has gone.
  bool abSeen[kMaxEntries] = {};
  uint32_t uSeen = 0;
  for (int32_t i = iCount - 1; i >= 0 && uSeen < kMaxEntries; --i) {
    const ActivityOwner& owner = pOwners[i];
    float afPos[2];
    // An owner back in view is passed over here, so its entry stays unseen and is removed in the
    // second stage.
    if (!PeekPosition(owner, afPos) || !pCamera->IsOffScreen(afPos)) continue;
    // Flag 1 asks for an arrow only left of, right of or above the view
    // (water rising from below needs none); flag 2 (or no activity) never.
    const int32_t iFlag = pActivities->GetFlagValueByOwner(owner);
    const bool bOutside = afPos[0] < afMin[0] || afPos[0] > afMax[0] || afPos[1] > afMax[1];
    // Flag 0 skips the outside test, so such an owner gets an arrow even when it lies below the
    // view.
    if (iFlag != 0 && (!bOutside || iFlag == 2)) continue;
    uint32_t u = 0;
    while (u < m_Count && !(m_Entries[u].m_Owner == owner)) ++u;
    if (u == m_Count) {
      // Goes on instead of leaving the loop, because a later owner in the walk may already have an
      // entry that must still be marked as seen.
      if (m_Count == kMaxEntries) continue;
      m_Entries[u] = Entry();
      m_Entries[u].m_Owner = owner;
      ++m_Count;
    }
    abSeen[u] = true;
    ++uSeen;
  }
  for (uint32_t u = m_Count; u < kMaxEntries; ++u) m_Entries[u].m_bActive = false;
  for (uint32_t u = m_Count; u-- > 0;) {
    float afPos[2], afScreen[2];
    const ActivityOwner owner = m_Entries[u].m_Owner;
    // abSeen was filled by slot before any removal. Walking down, a removal changes only slots at
    // or above the current one, so the marks for the slots still to visit remain right. The checks
    // run in order, and afScreen is read below only after ToScreen has filled it.
    const bool bPlaced = abSeen[u] && PeekPosition(owner, afPos) && ToScreen(*pCamera, afPos, fWidth, fHeight, afScreen);
    // A projected point inside the screen rectangle needs no pointer, even if the camera's own
    // test called it off screen.
    if (!bPlaced || (std::fabs(afScreen[0]) <= fWidth * 0.5f && std::fabs(afScreen[1]) <= fHeight * 0.5f)) {
      // The moved-in last entry was visited already (the walk goes down).
      RemoveEntry(u);
      continue;
    }
    PlaceArrow(afScreen[0], afScreen[1], fWidth, fHeight, m_Entries[u]);
  }
}

// Puts the arrow on the line from the screen centre to the point. On a 1920 x 1080 screen the
// radii are 864 and 486, so a point at (1728, 0) gets its arrow at (864, 0) and the distance 864.
void ZarnHUDActivity::PlaceArrow(float fScreenX, float fScreenY, float fWidth, float fHeight, Entry& rOut) {
  const float fRx = 0.45f * fWidth, fRy = 0.45f * fHeight;
  // The x term comes first, so the angle is measured from straight up and grows clockwise.
  // Dividing by the radii makes the sine and cosine below land on the ellipse in the same
  // direction as the point.
  const float fAngle = std::atan2(fScreenX / fRx, fScreenY / fRy);
  rOut.m_Arrow[0] = std::sin(fAngle) * fRx;
  rOut.m_Arrow[1] = std::cos(fAngle) * fRy;
  // The sign is turned so that the angle grows anticlockwise. Draw adds a quarter turn: a point to
  // the right is stored as -π/2 and drawn at 0, pointing right.
  rOut.m_Angle = -fAngle;
  rOut.m_Scale = 1.0f;
  const float fDx = fScreenX - rOut.m_Arrow[0], fDy = fScreenY - rOut.m_Arrow[1];
  rOut.m_Distance = static_cast<int32_t>(std::sqrt(fDx * fDx + fDy * fDy));
  char sz[16];
  // The longest 32-bit number takes 11 characters with its sign, so 16 bytes hold it and the
  // terminator.
  std::snprintf(sz, sizeof(sz), "%i", rOut.m_Distance);
  rOut.m_Text = sz;
  rOut.m_bActive = true;
}
