/*
 * Turns probes into fired messages. CheckProbe looks for the first message whose area is touched
 * and whose rule allows firing, lets the node and its child triggers answer it, then tells the
 * delegates. TriggerUpdateRuntime closes each round: it refreshes a stale world matrix, ages the
 * hit flags that the once rule reads, and decides when a touched trigger counts as left. Child
 * triggers must be gathered by PrepareRuntime before messages or updates can reach them. The rest
 * edits the message list, draws the node in the editor, and stores it as JSON or as a raw play
 * state.
 */
#include "common/worldsystem/WS_RSGNodeTrigger.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_NodeIcon.h"
#include "common/worldsystem/WS_Overlap.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace WS_RSGNodeTriggerImpl {
// Node and message angles are in degrees and are converted before the overlap test; 90 becomes
// about 1.5708.
constexpr float kDegToRad = 3.1415927f / 180.0f;

// Without a world system this answers false, so probes are still tested.
bool WorldIsLoading() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && pWorld->IsLoading();
}

// Without a world the time stays 0, so a timer message that has never fired, with a reload time of
// 0 or more, does not fire.
float WorldTime() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld ? pWorld->GetAbsoluteTime() : 0.0f;
}

}  // namespace WS_RSGNodeTriggerImpl

// The arithmetic wraps at 32 bits. For "A", 5381 * 33 = 177573, and XOR with 65 gives 177636. A
// null name hashes like the empty one.
uint32_t WS_MessageHash(const char* pszName) {
  uint32_t uHash = 5381u;
  if (!pszName) return uHash;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); *p; ++p)
    uHash = (uHash * 33u) ^ static_cast<uint32_t>(*p);
  return uHash;
}

uint32_t WS_ReadActionKey(const Json::Value& action) {
  const std::string strMessage = WS_Json::GetString(action, "Message", "NULL");
  // A usable name wins over a stored hash; "NULL" is also the default, so a missing name falls
  // through to the number.
  if (!strMessage.empty() && strMessage != "NULL") return WS_MessageHash(strMessage.c_str());
  const uint32_t uHash = WS_Json::GetUInt(action, "MessageHash", RT_Message::INVALID_HASH);
  QEB_ASSERT(uHash != RT_Message::INVALID_HASH && "messageHash != INVALID_HASH");
  return uHash;
}

// Rectangles are compared by extent, not by edges: left 0, right 10 equals left 5, right 15.
// Floats are compared exactly, so the smallest move makes a different probe.
bool WS_TriggerProbe::SameAs(const WS_TriggerProbe& o) const {
  return x == o.x && y == o.y && size == o.size && GetWidth() == o.GetWidth() && GetHeight() == o.GetHeight() &&
         angle == o.angle && dirX == o.dirX && dirY == o.dirY && shape == o.shape && entityType == o.entityType;
}

void RT_Message::Reset() {
  m_BoundingBox = {0.0f, 0.0f, 0.0f, 0.0f};
  m_Angle = 0.0f;
  m_ReloadTime = 0.0f;
  m_fLastFireTime = 0.0f;
  m_Color = {1.0f, 1.0f, 1.0f, 0.75f};
  m_bEnabled = false;
  m_bDestroy = false;
  m_bHitThisUpdate = false;
  m_bHitLastUpdate = false;
  m_eEntityType = 0;
  m_MessageType = kAlways;
  std::memset(&m_LastProbe, 0, sizeof(m_LastProbe));
  m_Name.clear();
  // Marks a message that was never named; an empty name set through SetName hashes to 5381
  // instead.
  m_uNameHash = INVALID_HASH;
}

// --- construction ----------------------------------------------------------------

WS_RSGNodeTrigger::WS_RSGNodeTrigger() {
  // ResetToDefaults only zeroes the count, while SaveRuntimeState writes the whole array, so
  // unused slots need defined bytes from the start.
  std::memset(m_SeenProbes, 0, sizeof(m_SeenProbes));
  // Virtual calls do not reach derived classes from a constructor; a derived kind has to set its
  // own defaults in its own constructor.
  WS_RSGNodeTrigger::ResetToDefaults();
}

WS_RSGNodeTrigger::~WS_RSGNodeTrigger() {
  for (RT_Message& message : m_Messages) message.Reset();
}

void WS_RSGNodeTrigger::ResetToDefaults() {
  m_uLastMessageIndex = 0;
  m_pIconResource = nullptr;
  m_bChildTriggersCollected = false;
  m_bDestroyed = false;
  m_bDisabled = false;
  m_bTouchedThisUpdate = false;
  m_bTouched = false;
  m_bEntered = false;
  m_bSpare = false;
  m_uSeenProbeCount = 0;
  m_uUntouchedUpdates = 0;
  m_ESID = 0;
  // The pointers are dropped, not deleted: the trigger owns neither its delegates nor the children
  // listed here.
  for (WS_TriggeredDelegate*& pDelegate : m_Delegates) pDelegate = nullptr;
  for (WS_RSGNodeTrigger*& pChild : m_ChildTriggers) pChild = nullptr;
  WS_SGNodeBase::ResetToDefaults();
  // Set before the loop below, which gives every message slot this 64 by 64 area: 32 - (-32) on
  // each axis, with Top above Bottom.
  m_Bounds = {-32.0f, 32.0f, 32.0f, -32.0f};
  m_Colour = {1.0f, 39.0f / 255.0f, 0.0f, 0.75f};
  for (RT_Message& message : m_Messages) {
    message.Reset();
    message.m_BoundingBox = m_Bounds;
  }
}

// Only the flags go back. Seen probes, the messages' hit flags and their fire times keep their
// values.
void WS_RSGNodeTrigger::ResetRuntime() {
  m_bDestroyed = false;
  m_bDisabled = false;
  m_bTouchedThisUpdate = false;
  m_bTouched = false;
  m_bEntered = false;
  m_bSpare = false;
}

XIDBase* WS_RSGNodeTrigger::Clone() const {
  auto* pNode = new WS_RSGNodeTrigger();
  pNode->CopyTrigger(*this);
  return pNode;
}

WS_RSGNodeTrigger& WS_RSGNodeTrigger::Assign(const WS_RSGNodeTrigger& other) {
  if (&other != this) CopyTrigger(other);
  return *this;
}

void WS_RSGNodeTrigger::CopyTrigger(const WS_RSGNodeTrigger& source) {
  if (&source == this) return;
  CopyFrom(source);
  m_pIconResource = nullptr;
  for (uint32_t i = 0; i < MAX_MESSAGES; ++i) m_Messages[i] = source.m_Messages[i];
  m_uLastMessageIndex = source.m_uLastMessageIndex;
  std::memcpy(m_SeenProbes, source.m_SeenProbes, sizeof(m_SeenProbes));
  // The records are copied but none counts as seen, so the copy's changed rule starts afresh.
  m_uSeenProbeCount = 0;
  // The list must name this node's own children, so it is gathered anew instead of copied from the
  // source.
  CollectChildTriggers(false);
  // The copy reports to the same delegate objects as its source, in the same slots.
  for (uint32_t i = 0; i < kMaxDelegates; ++i) m_Delegates[i] = source.m_Delegates[i];
  m_bChildTriggersCollected = source.m_bChildTriggersCollected;
  m_bDestroyed = source.m_bDestroyed;
  m_bDisabled = source.m_bDisabled;
  m_bTouchedThisUpdate = source.m_bTouchedThisUpdate;
  m_bTouched = source.m_bTouched;
  m_bEntered = source.m_bEntered;
  m_bSpare = source.m_bSpare;
  m_ESID = source.m_ESID;
}

// Fills the list without gaps, so the loops over it may stop at the first null. Children that are
// not triggers are skipped and not searched deeper, and triggers past the twentieth are left out.
void WS_RSGNodeTrigger::CollectChildTriggers(bool bPrepare) {
  for (WS_RSGNodeTrigger*& pChild : m_ChildTriggers) pChild = nullptr;
  uint32_t uCount = 0;
  for (WS_SGNodeBase* p = m_pFirstChild; p && uCount < kMaxChildTriggers; p = p->GetNextSibling()) {
    auto* pTrigger = dynamic_cast<WS_RSGNodeTrigger*>(p);
    if (!pTrigger) continue;
    // PrepareRuntime calls back into this method, so the whole chain of triggers below gets
    // prepared.
    if (bPrepare) pTrigger->PrepareRuntime();
    m_ChildTriggers[uCount++] = pTrigger;
  }
}

void WS_RSGNodeTrigger::PrepareRuntime() {
  // Gathering happens once; a child added later stays out of the list until the flag is cleared,
  // as ResetToDefaults does.
  if (m_bChildTriggersCollected) return;
  CollectChildTriggers(true);
  m_bChildTriggersCollected = true;
}

// --- messages ----------------------------------------------------------------------

void WS_RSGNodeTrigger::AddRTMessage(const RT_Message& message) {
  QEB_ASSERT(m_uLastMessageIndex < MAX_MESSAGES && "m_uLastMessageIndex < MAX_MESSAGES");
  // A full list stays as it is and the new message is dropped.
  if (m_uLastMessageIndex >= MAX_MESSAGES) return;
  m_Messages[m_uLastMessageIndex++] = message;
}

// A bad index leaves the caller's message untouched.
void WS_RSGNodeTrigger::GetRTMessage(uint32_t uIndex, RT_Message& out) const {
  QEB_ASSERT(uIndex < m_uLastMessageIndex && "responseIndex < m_uLastMessageIndex");
  if (uIndex < m_uLastMessageIndex) out = m_Messages[uIndex];
}

RT_Message& WS_RSGNodeTrigger::GetRTMessageRef(uint32_t uIndex) {
  QEB_ASSERT(uIndex < m_uLastMessageIndex && "responseIndex < m_uLastMessageIndex");
  // A bad index still answers a message of the node, never memory past it.
  return m_Messages[uIndex < MAX_MESSAGES ? uIndex : MAX_MESSAGES - 1];
}

void WS_RSGNodeTrigger::RemoveRTMessage(uint32_t uIndex) {
  QEB_ASSERT(m_uLastMessageIndex > 0 && "m_uLastMessageIndex > 0");
  QEB_ASSERT(uIndex < m_uLastMessageIndex && "responseIndex < m_uLastMessageIndex");
  if (m_uLastMessageIndex == 0 || uIndex >= m_uLastMessageIndex) return;
  m_Messages[uIndex].Reset();
  // Carries the cleared message to the last of the 20 slots while the others keep their order:
  // removing index 1 from A, B, C leaves A, C and an empty slot. The bound i + 1 keeps the swap
  // inside the array.
  for (uint32_t i = uIndex; i + 1 < MAX_MESSAGES; ++i) std::swap(m_Messages[i], m_Messages[i + 1]);
  --m_uLastMessageIndex;
}

// Order matters because FindFiringRTMessage returns the first message that may fire. Index 0 has
// nowhere to go and stays.
void WS_RSGNodeTrigger::MoveRTMessageUp(uint32_t uIndex) {
  QEB_ASSERT(m_uLastMessageIndex > 0 && "m_uLastMessageIndex > 0");
  QEB_ASSERT(uIndex < m_uLastMessageIndex && "responseIndex < m_uLastMessageIndex");
  if (uIndex < m_uLastMessageIndex && uIndex > 0) std::swap(m_Messages[uIndex], m_Messages[uIndex - 1]);
}

void WS_RSGNodeTrigger::MoveRTMessageDown(uint32_t uIndex) {
  QEB_ASSERT(m_uLastMessageIndex > 0 && "m_uLastMessageIndex > 0");
  QEB_ASSERT(uIndex < m_uLastMessageIndex && "responseIndex < m_uLastMessageIndex");
  // The last message stays in place; swapping it further would bring an unused slot into the list.
  if (uIndex + 1 < m_uLastMessageIndex) std::swap(m_Messages[uIndex], m_Messages[uIndex + 1]);
}

// Climbs past ancestors that are not triggers. With none found the node answers itself, so the
// result is never null.
WS_RSGNodeTrigger* WS_RSGNodeTrigger::FindTriggerParent() {
  for (WS_SGNodeBase* p = m_pParent; p; p = p->GetParent())
    if (auto* pTrigger = dynamic_cast<WS_RSGNodeTrigger*>(p)) return pTrigger;
  return this;
}

// --- delegates ---------------------------------------------------------------------

int32_t WS_RSGNodeTrigger::AddDelegate(WS_TriggeredDelegate* pDelegate) {
  QEB_ASSERT(pDelegate && "Null pointer received!");
  if (!pDelegate) return -1;
  // The free slot is only remembered, because the delegate may sit further on: with slots empty,
  // D, adding D again gives 1, not 0.
  int32_t iFree = -1;
  for (uint32_t i = 0; i < kMaxDelegates; ++i) {
    if (m_Delegates[i] == pDelegate) return static_cast<int32_t>(i);
    if (!m_Delegates[i] && iFree < 0) iFree = static_cast<int32_t>(i);
  }
  QEB_ASSERT(iFree >= 0 && "Reached max number of delegates!");
  if (iFree >= 0) m_Delegates[iFree] = pDelegate;
  return iFree;
}

void WS_RSGNodeTrigger::RemoveDelegate(uint32_t uIndex) {
  // Later slots are not moved up, since the indices AddDelegate handed out must stay valid.
  if (uIndex < kMaxDelegates) m_Delegates[uIndex] = nullptr;
}

// Removal leaves gaps, so null slots are skipped and the whole array is walked.
void WS_RSGNodeTrigger::NotifyDelegates(const RT_Message& message) {
  for (WS_TriggeredDelegate* pDelegate : m_Delegates)
    if (pDelegate) pDelegate->OnTriggered(message);
}

// --- probes ------------------------------------------------------------------------

bool WS_RSGNodeTrigger::CheckProbe(const WS_TriggerProbe& probe) {
  if (m_bDestroyed || m_bDisabled || WS_RSGNodeTriggerImpl::WorldIsLoading()) return false;
  RT_Message* pMessage = FindFiringRTMessage(probe);
  if (!pMessage) return false;
  // The first firing by each shape of probe is noted.
  static const char* const kShapeNames[] = {"circle", "rectangle", "cone"};
  // Guards both the shift and the name table below. A cone, shape 2, uses bit 4; all unknown
  // shapes share bit 0x80.
  const bool bKnownShape = probe.shape >= WS_PROBE_CIRCLE && probe.shape <= WS_PROBE_CONE;
  const uint8_t uShapeBit = bKnownShape ? static_cast<uint8_t>(1u << probe.shape) : uint8_t{0x80};
  if ((m_uFiringReported & uShapeBit) == 0) {
    m_uFiringReported = static_cast<uint8_t>(m_uFiringReported | uShapeBit);
    WS_Report(20, "WS_RSGNodeTrigger: [%s] first fired \"%s\" at (%.0f, %.0f) for a %s probe of entity type %d",
              GetName(), pMessage->m_Name.c_str(), static_cast<double>(WorldX()), static_cast<double>(WorldY()),
              bKnownShape ? kShapeNames[probe.shape] : "strange", static_cast<int>(probe.entityType));
  }
  // Virtual, so a derived kind gives its own answer, and it does so before the delegates hear of
  // the message.
  OnRTMessage(*pMessage);
  NotifyDelegates(*pMessage);
  // Stored last: during the two calls above the message still holds the probe of its previous
  // firing.
  pMessage->m_LastProbe = probe;
  return true;
}

// At most one message fires for a probe. A message that is touched but held back by its rule does
// not end the search; the first that fires does, and later ones are then not tested.
RT_Message* WS_RSGNodeTrigger::FindFiringRTMessage(const WS_TriggerProbe& probe) {
  for (uint32_t i = 0; i < m_uLastMessageIndex && i < MAX_MESSAGES; ++i) {
    RT_Message& message = m_Messages[i];
    if (!ProbeTouchesRTMessage(probe, message)) continue;
    // Touching an area counts even when the rule refuses to fire. m_bTouched is raised at the end
    // of a runtime update, so here it still tells of earlier ones, and false means the trigger is
    // being entered.
    m_bTouchedThisUpdate = true;
    if (!m_bTouched) m_bEntered = true;
    if (TestRTMessageCondition(probe, message)) return &message;
  }
  return nullptr;
}

bool WS_RSGNodeTrigger::TestRTMessageCondition(const WS_TriggerProbe& probe, RT_Message& message) {
  // Must be read before the flag is raised on the next line, or the once rule would never fire.
  const bool bHitBefore = message.m_bHitThisUpdate || message.m_bHitLastUpdate;
  message.m_bHitThisUpdate = true;
  switch (message.m_MessageType) {
    case RT_Message::kAlways:
      return true;
    case RT_Message::kOnce:
      // Once means once per contact. The update moves this round's hit into m_bHitLastUpdate, so
      // steady touching stays silent; after a full round without a hit both flags are false and
      // the message fires again.
      return !bHitBefore;
    case RT_Message::kChanged: {
      // The seen probes belong to the node, so all its messages with this rule share them: a probe
      // noted for one is no longer new for another.
      for (uint32_t i = 0; i < m_uSeenProbeCount && i < kMaxSeenProbes; ++i)
        if (m_SeenProbes[i].SameAs(probe)) return false;
      // The count is also the next slot to write. A loaded state may hold 20, which the remainder
      // turns into slot 0 instead of an index past the array.
      m_SeenProbes[m_uSeenProbeCount % kMaxSeenProbes] = probe;
      m_uSeenProbeCount = (m_uSeenProbeCount + 1) % kMaxSeenProbes;
      return true;
    }
    case RT_Message::kTimer: {
      const float fNow = WS_RSGNodeTriggerImpl::WorldTime();
      // Reload time is in milliseconds and world time in seconds: with 1500, a message fired at
      // 10.0 fires again only after 11.5. A refused attempt does not restart the wait.
      if (fNow - message.m_fLastFireTime > message.m_ReloadTime * 0.001f) {
        message.m_fLastFireTime = fNow;
        return true;
      }
      return false;
    }
    case RT_Message::kOnEnter:
      // The flag belongs to the node, not to the message, and is used up by the first on-enter
      // message that sees it.
      if (!m_bEntered) return false;
      m_bEntered = false;
      return true;
    // A touching probe cannot mean leaving; TriggerUpdateRuntime sends these messages once touches
    // have stopped for long enough.
    case RT_Message::kOnLeave:
      return false;
    default:
      QEB_ASSERT(0 && "Not Implemented");
      return false;
  }
}

bool WS_RSGNodeTrigger::ProbeTouchesRTMessage(const WS_TriggerProbe& probe, const RT_Message& message) const {
  // Zero on either side matches everything. Otherwise the types must be equal: a creature probe
  // (1) does not touch an explosion area (2).
  if (probe.entityType != message.m_eEntityType && probe.entityType != 0 && message.m_eEntityType != 0) return false;
  const float nx = WorldX();
  const float ny = WorldY();
  const float fWidth = message.m_BoundingBox.Right - message.m_BoundingBox.Left;
  // World y points up, so Top minus Bottom gives a positive height.
  const float fHeight = message.m_BoundingBox.Top - message.m_BoundingBox.Bottom;
  // A cone's apex is posted in landscape rows (y down) and its axis in
  // world directions, so the area's centre goes in with y negated too; the
  // area is a square whose half side is the message's width.
  if (probe.shape == WS_PROBE_CONE)
    return WS_ConeContainsRect(probe.x, probe.y, probe.dirX, probe.dirY, probe.angle,
                               {{nx, -ny, fWidth, fWidth}});
  // A circle is tested as an unrotated square whose full side is its size.
  const bool bCircle = probe.shape == WS_PROBE_CIRCLE;
  const float pw = bCircle ? probe.size : probe.GetWidth();
  const float ph = bCircle ? probe.size : probe.GetHeight();
  // A cheap distance test before the costlier overlap test: a 64 wide area and a 20 wide probe
  // must be less than 42 apart in x. Written as a negated less-than so that a NaN coordinate
  // counts as a miss.
  if (!(std::fabs(nx - probe.x) < (fWidth + pw) / 2.0f) || !(std::fabs(ny - probe.y) < (fHeight + ph) / 2.0f))
    return false;
  // The area turns with the node and may have a turn of its own on top: 30 and 15 degrees give 45.
  const float fAreaAngle = (m_fWorldAngle + message.m_Angle) * WS_RSGNodeTriggerImpl::kDegToRad;
  return WS_RotatedRectsOverlap({{nx, ny, nx + fWidth, ny - fHeight}},
                                {{probe.x, probe.y, probe.x + pw, probe.y - ph}}, fAreaAngle,
                                bCircle ? 0.0f : probe.angle);
}

// The children get the same message, so one with m_bDestroy set marks every listed trigger below
// as destroyed too. Delegates of the children are not told on this path.
bool WS_RSGNodeTrigger::OnRTMessage(const RT_Message& message) {
  if (message.m_bDestroy) m_bDestroyed = true;
  for (WS_RSGNodeTrigger* pChild : m_ChildTriggers) {
    if (!pChild) break;
    pChild->OnRTMessage(message);
  }
  return true;
}

// --- updates -----------------------------------------------------------------------

void WS_RSGNodeTrigger::Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                               float fParentAngle) {
  WS_SGNodeBase::Update(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  SetRenderPriority(20, false);
}

// --- editor drawing ----------------------------------------------------------------

bool WS_RSGNodeTrigger::Render() {
  AcquireSelectionUID();
  QEB_ASSERT(QebGetOpenGLRenderManager() && "pRenderManager");
  if (!m_pIconResource) {
    WS_NodeIcon::LoadIcon(*this, m_pIconResource, WS_NodeIcon::kDefaultIcon, false);
    return false;
  }
  // The icon only gates the drawing here; the rectangle itself is flat and uses the node colour.
  if (m_pIconResource->GetTextureHandle() == 0) return false;
  DrawDebugRect(m_Bounds.Left, m_Bounds.Top, m_Bounds.Right - m_Bounds.Left, m_Bounds.Top - m_Bounds.Bottom, m_Colour);
  return true;
}

bool WS_RSGNodeTrigger::RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) {
  return WS_NodeIcon::RenderBoundsWithColour(*this, m_pIconResource, colour, bToOverlayLayer, bRecurse);
}

bool WS_RSGNodeTrigger::DrawDebugRect(float x, float y, float fWidth, float fHeight, const WS_Colour& colour) {
  XPrimitive* pPrimitive = WS_NodeIcon::AddNodeRectangle(*this, 2, 0, x, y, fWidth, fHeight);
  if (!pPrimitive) return false;
  // Passes the address of the first component, which relies on r, g, b and a lying next to each
  // other.
  pPrimitive->SetAllColours(&colour.r);
  return true;
}

void WS_RSGNodeTrigger::DrawBounds() {
  WS_SGNodeBase::DrawBounds();
  for (uint32_t i = 0; i < m_uLastMessageIndex && i < MAX_MESSAGES; ++i) {
    const RT_Message& message = m_Messages[i];
    if (!message.m_bEnabled) continue;
    const WS_Rect& box = message.m_BoundingBox;
    DrawDebugRect(box.Left, box.Top, box.Right - box.Left, box.Top - box.Bottom, message.m_Color);
  }
  // A red line to the parent and a yellow one to each child, on the
  // overlay layer the outline uses.
  const WS_System* pWorld = WS_System::PeekInstance();
  const SceneLayer* pLayer = pWorld ? pWorld->GetSceneLayer(2) : nullptr;
  const XVector3f here = GetWorldMatrix().GetTranslation();
  static constexpr WS_Colour kToParent{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr WS_Colour kToChild{1.0f, 1.0f, 0.0f, 1.0f};
  // A root node has no parent and gets no red line; the child loop below covers direct children
  // only.
  if (const WS_SGNodeBase* pParent = GetParent())
    WS_NodeIcon::AddLine(pLayer, here, pParent->GetWorldMatrix().GetTranslation(), 1.0f, kToParent,
                         "sceneLayerIndex");
  for (const WS_SGNodeBase* pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    WS_NodeIcon::AddLine(pLayer, here, pChild->GetWorldMatrix().GetTranslation(), 1.0f, kToChild,
                         "sceneLayerIndex");
}

bool WS_RSGNodeTrigger::UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive,
                                      const XMatrix4f& parentMatrix, float fParentAngle) {
  // The work sits in a non-virtual method, so a derived kind that overrides UpdateRuntime can
  // still run the trigger's part.
  return TriggerUpdateRuntime(pParentFlags, bParentActive, parentMatrix, fParentAngle);
}

bool WS_RSGNodeTrigger::TriggerUpdateRuntime(const uint32_t* /*pParentFlags*/, bool /*bParentActive*/,
                                             const XMatrix4f& parentMatrix, float fParentAngle) {
  // A node read from a baked world or moved by its copy has a stale world
  // matrix: the area tests need the real place, so it is rebuilt here.
  if (m_uFlags & WS_SGFLAG_TRANSFORM) {
    m_fWorldAngle = m_Angle + fParentAngle;
    m_WorldMatrix.SetProduct(BuildLocalMatrix(), parentMatrix);
    m_FinalPos = m_WorldMatrix.GetTranslation();
    m_uFlags &= ~WS_SGFLAG_TRANSFORM;
  }
  for (uint32_t i = 0; i < m_uLastMessageIndex && i < MAX_MESSAGES; ++i) {
    // Shifts the hit history by one round; the once rule needs both flags to tell a new contact
    // from a lasting one.
    m_Messages[i].m_bHitLastUpdate = m_Messages[i].m_bHitThisUpdate;
    m_Messages[i].m_bHitThisUpdate = false;
  }
  for (WS_RSGNodeTrigger* pChild : m_ChildTriggers) {
    if (!pChild) break;
    pChild->UpdateRuntime(nullptr, true, m_WorldMatrix, m_fWorldAngle);
  }
  // While the world loads, CheckProbe refuses every probe, so the missing touches must not count
  // towards leaving.
  if (!WS_RSGNodeTriggerImpl::WorldIsLoading()) {
    if (m_bTouched && !m_bTouchedThisUpdate) {
      // The counter is tested before it is raised. Untouched updates 1 to 17 take it from 0 to 17;
      // the 18th finds 17 above the limit of 16 and leaves.
      if (m_uUntouchedUpdates > kLeaveAfterUpdates) {
        m_uUntouchedUpdates = 0;
        m_bTouched = false;
        // Every on-leave message fires, unlike the single one per probe in CheckProbe; no probe is
        // involved, so area and entity type are not tested.
        for (uint32_t i = 0; i < m_uLastMessageIndex && i < MAX_MESSAGES; ++i) {
          if (m_Messages[i].m_MessageType != RT_Message::kOnLeave) continue;
          OnRTMessage(m_Messages[i]);
          NotifyDelegates(m_Messages[i]);
        }
      } else {
        ++m_uUntouchedUpdates;
      }
    } else if (m_bTouchedThisUpdate) {
      // A single touch restarts the count, so short gaps between probes do not end the contact.
      m_uUntouchedUpdates = 0;
    }
  }
  // Comes after the leave test, which needs this round's flag, and makes the next touch a
  // continued one instead of an entry. The flag is then cleared for the next round.
  if (m_bTouchedThisUpdate) m_bTouched = true;
  m_bTouchedThisUpdate = false;
  return true;
}

// --- runtime state -----------------------------------------------------------------

bool WS_RSGNodeTrigger::SaveRuntimeState(StreamWriter& writer) {
  // The probes go out as raw memory: 20 * 48 = 960 bytes, then 4 for the count and 6 for the
  // flags, 970 in all. LoadRuntimeState must read in the same order, and kRuntimeStateBytes must
  // follow any change.
  bool bOK = SUCCEEDED(writer.WriteBytes(m_SeenProbes, sizeof(m_SeenProbes)));
  bOK = bOK && SUCCEEDED(writer.WriteScalar(&m_uSeenProbeCount, 4));
  const bool aFlags[6] = {m_bDestroyed, m_bDisabled, m_bTouchedThisUpdate, m_bTouched, m_bEntered, m_bSpare};
  for (const bool bFlag : aFlags) {
    const uint8_t u = bFlag ? 1 : 0;
    // After the first failed write bOK stays false and nothing more is written.
    bOK = bOK && SUCCEEDED(writer.WriteScalar(&u, 1));
  }
  return bOK;
}

bool WS_RSGNodeTrigger::LoadRuntimeState(StreamReader& reader) {
  // Read whole before anything changes: a short or bad state leaves the
  // trigger as it was.
  WS_TriggerProbe aProbes[kMaxSeenProbes];
  uint32_t uCount = 0;
  uint8_t aFlags[6] = {};
  if (FAILED(reader.ReadBytes(aProbes, sizeof(aProbes))) || FAILED(reader.ReadScalar(&uCount, 4))) return false;
  for (uint8_t& u : aFlags)
    if (FAILED(reader.ReadScalar(&u, 1))) return false;
  // The count may equal the array size but not exceed it, because it bounds the search through the
  // seen probes.
  if (uCount > kMaxSeenProbes) return false;
  // Flags are saved as 0 or 1, so another value marks a bad state and is refused before a member
  // changes.
  for (uint8_t u : aFlags)
    if (u > 1) return false;
  std::memcpy(m_SeenProbes, aProbes, sizeof(m_SeenProbes));
  m_uSeenProbeCount = uCount;
  m_bDestroyed = aFlags[0] != 0;
  m_bDisabled = aFlags[1] != 0;
  m_bTouchedThisUpdate = aFlags[2] != 0;
  m_bTouched = aFlags[3] != 0;
  m_bEntered = aFlags[4] != 0;
  m_bSpare = aFlags[5] != 0;
  return true;
}

// --- JSON --------------------------------------------------------------------------

void WS_RSGNodeTrigger::ReportSaveProblem() const {
  WSRM_InternalWarn("Problem Saving out [%s][%d]", GetName(), static_cast<int32_t>(m_ID.Index));
}

// The base keys are read first; when that fails the messages are left as they were.
bool WS_RSGNodeTrigger::SerialiserIn(const Json::Value& value) {
  if (!WS_SGNodeBase::SerialiserIn(value)) return false;
  return TriggerSerialiserIn(value);
}

bool WS_RSGNodeTrigger::SerialiserOut(Json::Value& value) const {
  if (!WS_SGNodeBase::SerialiserOut(value)) {
    ReportSaveProblem();
    return false;
  }
  return TriggerSerialiserOut(value);
}

bool WS_RSGNodeTrigger::TriggerSerialiserIn(const Json::Value& value) {
  using namespace WS_Json;
  const Json::Value& messages = Member(Member(value, "WS_RSGNodeTrigger"), "m_Messages");
  // The ESID and the count lie in the same object as the messages, beside their entries.
  m_ESID = GetUInt(messages, "m_ESID", 0);
  uint32_t uCount = GetUInt(messages, "m_uLastMessageIndex", 0);
  // Limits the count to the array before it is used: a file that claims 25 messages has its first
  // 20 read.
  if (uCount > MAX_MESSAGES) {
    WS_Report(30, "WS_RSGNodeTrigger::SerialiserIn --> [%s] holds %u messages, only the first %u are read",
                      GetName(), uCount, MAX_MESSAGES);
    uCount = MAX_MESSAGES;
  }
  m_uLastMessageIndex = uCount;
  for (uint32_t i = 0; i < uCount; ++i) {
    char szKey[32];
    // The index is part of a member name such as "m_Messages[0]", not a position in a JSON array;
    // TriggerSerialiserOut builds the same names.
    std::snprintf(szKey, sizeof(szKey), "m_Messages[%u]", i);
    const Json::Value& m = Member(Member(messages, szKey), "RT_Message");
    RT_Message& message = m_Messages[i];
    // Clears play state from earlier use of the slot, such as fire time, hit flags and last probe,
    // which the JSON does not carry.
    message.Reset();
    const Json::Value& box = Member(m, "m_BoundingBox");
    message.m_BoundingBox = {GetFloat(box, "Left", 0.0f), GetFloat(box, "Top", 0.0f), GetFloat(box, "Right", 0.0f),
                             GetFloat(box, "Bottom", 0.0f)};
    message.m_bDestroy = GetBool(m, "m_bDestroy", false);
    message.m_MessageType = GetUInt(m, "m_MessageType", 0);
    message.m_ReloadTime = GetFloat(m, "m_ReloadTime", 0.0f);
    message.m_Angle = GetFloat(m, "m_Angle", 0.0f);
    message.m_bEnabled = GetBool(m, "m_bEnabled", false);
    // Goes through SetName so that the hash always follows the name; the saved m_uNameHash is not
    // read.
    message.SetName(GetString(m, "m_Name", ""));
    message.m_eEntityType = GetInt(m, "m_eEntityType", 0);
    const Json::Value& colour = Member(m, "m_Color");
    // Missing components become 0, not the white that Reset sets, so a message without a colour is
    // fully transparent.
    message.m_Color = {GetFloat(colour, "r", 0.0f), GetFloat(colour, "g", 0.0f), GetFloat(colour, "b", 0.0f),
                       GetFloat(colour, "a", 0.0f)};
  }
  return true;
}

// Writes the settings of the messages in use. Hit flags, fire times and the last probe are play
// state and stay out.
bool WS_RSGNodeTrigger::TriggerSerialiserOut(Json::Value& value) const {
  Json::Value& messages = value["WS_RSGNodeTrigger"]["m_Messages"];
  messages["m_ESID"] = Json::UInt(m_ESID);
  messages["m_uLastMessageIndex"] = Json::UInt(m_uLastMessageIndex);
  for (uint32_t i = 0; i < m_uLastMessageIndex && i < MAX_MESSAGES; ++i) {
    char szKey[32];
    std::snprintf(szKey, sizeof(szKey), "m_Messages[%u]", i);
    const RT_Message& message = m_Messages[i];
    Json::Value& m = messages[szKey]["RT_Message"];
    Json::Value& box = m["m_BoundingBox"];
    box["Top"] = static_cast<double>(message.m_BoundingBox.Top);
    box["Bottom"] = static_cast<double>(message.m_BoundingBox.Bottom);
    box["Left"] = static_cast<double>(message.m_BoundingBox.Left);
    box["Right"] = static_cast<double>(message.m_BoundingBox.Right);
    m["m_bDestroy"] = message.m_bDestroy;
    m["m_MessageType"] = Json::UInt(message.m_MessageType);
    m["m_ReloadTime"] = static_cast<double>(message.m_ReloadTime);
    m["m_Angle"] = static_cast<double>(message.m_Angle);
    m["m_bEnabled"] = message.m_bEnabled;
    // Written beside the name, though TriggerSerialiserIn works the hash out from m_Name again.
    m["m_uNameHash"] = Json::UInt(message.m_uNameHash);
    m["m_Name"] = message.m_Name;
    m["m_eEntityType"] = message.m_eEntityType;
    Json::Value& colour = m["m_Color"];
    colour["r"] = static_cast<double>(message.m_Color.r);
    colour["g"] = static_cast<double>(message.m_Color.g);
    colour["b"] = static_cast<double>(message.m_Color.b);
    colour["a"] = static_cast<double>(message.m_Color.a);
  }
  return true;
}
