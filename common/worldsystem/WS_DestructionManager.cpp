/*
 * Keeps the record of every blast, laser strike and girder that has changed the land, and feeds
 * those shapes to the passes that carve or fill it. The Add overloads and BakeGirder store a
 * record in a pool, widen the dirty rectangle and, for land changes, append a submission node that
 * refers to the record by index. On a logic tick Update first reads back the previous step's
 * result, then hands waiting nodes to the queues in m_pGeomSet, which the CPU raster applies at
 * once and RenderPasses draws later on the GPU. m_bGpuTrusted decides whether the GPU's target may
 * be converted; otherwise the CPU's conversion stands. Saving writes the submissions in order, and
 * loading clears the land and hands them all over again.
 */
#include "common/worldsystem/WS_DestructionManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DamagePass.h"
#include "common/worldsystem/WS_DamageRaster.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xmath/XVector4.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSpriteSet.h"

namespace WS_DestructionManagerLocal {

constexpr uint32_t kNil = WS_DoubleLinkedList<WS_DMSubmission>::kNil;
constexpr const char* kCannotAllocate = "WS_DestructionManager::Add --> Cannot Allocate the Damage Object";

void Assert(int iLine, const char* pszText) { QebAssertFailed(__FILE__, iLine, pszText); }

// Twice the signed area of the triangle a, b, p: positive when p lies left of the line from a to
// b, negative on its right and zero on it. For a = (0, 0), b = (1, 0) and p = (0, 1) it gives 1.
float Cross(float ax, float ay, float bx, float by, float px, float py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The beam triangle of a recorded laser strike: apex at the record's
// position, base at the stored (doubled) height below, turned by its angle.
bool StrikeContains(const WS_DMOmgDesc& d, float px, float py) {
  // The stored angle is in degrees, as the laser Add converts it from radians before the record is
  // kept.
  const double dTheta = static_cast<double>(d.angle) * (3.14159265358979323846 / 180.0);
  const float c = static_cast<float>(XMath::Cos(dTheta));
  const float s = static_cast<float>(XMath::Sin(dTheta));
  // Turns an offset from the apex by the angle and moves it to the world. At angle 0 the two base
  // corners are (x + width / 2, y - height) and (x - width / 2, y - height).
  const auto place = [&](float dx, float dy, float& rx, float& ry) {
    rx = d.x + dx * c - dy * s;
    ry = d.y + dy * c + dx * s;
  };
  float rx, ry, lx, ly;
  place(d.width * 0.5f, -d.height, rx, ry);
  place(-d.width * 0.5f, -d.height, lx, ly);
  const float c0 = Cross(rx, ry, lx, ly, px, py);
  const float c1 = Cross(lx, ly, d.x, d.y, px, py);
  const float c2 = Cross(d.x, d.y, rx, ry, px, py);
  // A point is inside when it lies on the same side of all three edges. Both signs are accepted
  // because the winding depends on the sizes: a positive width and height give three negative
  // values, a negative width three positive ones. A point exactly on an edge gives zero and counts
  // as outside, so a beam without width contains nothing.
  return (c0 > 0.0f && c1 > 0.0f && c2 > 0.0f) || (c0 < 0.0f && c1 < 0.0f && c2 < 0.0f);
}

// Makes the object through its runtime class and takes a reference for the caller, who gives it
// back with ReleaseGeometry. Null when the class cannot make an instance.
template <typename T>
T* NewGeometry() {
  IXUnknown* pObject = T::c_class.CreateInstance();
  if (pObject == nullptr) return nullptr;
  pObject->AddRef();
  return static_cast<T*>(XContainerFromUnknown(pObject));
}

// Takes the pointer by reference and nulls it, so that a second call does nothing and the null
// tests in CreateGeometries make a new object.
template <typename T>
void ReleaseGeometry(T*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

}  // namespace WS_DestructionManagerLocal

using namespace WS_DestructionManagerLocal;

// Release doubles as the initialiser of the state. It tests the owned pointers before it resets
// them, so they need null initialisers in the class.
WS_DestructionManager::WS_DestructionManager() { Release(); }

WS_DestructionManager::~WS_DestructionManager() { Release(); }

// Makes whichever of the two geometry sets is still absent. A set whose queues or arrays cannot be
// made is dropped to null, so one null test at the end covers both ways of failing, and a later
// call tries again for just the set that failed.
bool WS_DestructionManager::CreateGeometries() {
  if (m_pGeomSet == nullptr) {
    m_pGeomSet = NewGeometry<XDamageGeomSet>();
    if (m_pGeomSet != nullptr && !m_pGeomSet->CreateQueues()) ReleaseGeometry(m_pGeomSet);
    if (m_pGeomSet != nullptr) {
      // The full world size, the same extent SetupCamera gives the pass's camera.
      m_pGeomSet->m_aViewSize[0] = 2.0f * kWorldHalfWidth;
      m_pGeomSet->m_aViewSize[1] = 2.0f * kWorldHalfHeight;
    }
  }
  if (m_pGirderGeomSet == nullptr) {
    m_pGirderGeomSet = NewGeometry<XGirderGeomSet>();
    if (m_pGirderGeomSet != nullptr && !m_pGirderGeomSet->CreateArrays()) ReleaseGeometry(m_pGirderGeomSet);
  }
  if (m_pGeomSet == nullptr)
    Assert(__LINE__, "WS_DestructionManager::__CreateGeometry --> Problem Creating Damage Geometry");
  if (m_pGirderGeomSet == nullptr)
    Assert(__LINE__, "WS_DestructionManager::__CreateGeometry --> Problem Creating Girder Geometry");
  return m_pGeomSet != nullptr && m_pGirderGeomSet != nullptr;
}

// Makes the camera once and keeps it until Release. Initialise goes on without one;
// SetUpDamagePass asks again and refuses to draw while there is none.
bool WS_DestructionManager::SetupCamera() {
  if (m_pCamera == nullptr)
    m_pCamera = WS_ShaderProgram::CreatePassCamera(2.0f * kWorldHalfWidth, 2.0f * kWorldHalfHeight);
  return m_pCamera != nullptr;
}

// Can be called at any time: once it has succeeded it returns at once. LoadThemeTextures, Update
// and SerialiseInState rely on that. When the geometries fail, m_bInitialised stays 0 and the next
// call starts over.
bool WS_DestructionManager::Initialise() {
  if (m_bInitialised) return true;
  if (!CreateGeometries()) return false;
  SetupCamera();
  m_Submissions.Create(kMaxSubmissions);
  m_Blasts.Create(kMaxBlasts);
  m_LaserStrikes.Create(kMaxLaserStrikes);
  m_Girders.Create(kMaxGirders);
  m_BuildingHits.clear();
  m_BuildingHits.reserve(kBuildingHitsReserve);
  if (!m_pDamageRaster) m_pDamageRaster = std::make_unique<WS_DamageRaster>();
  m_bLandIndestructible = 0;
  m_bInitialised = 1;
  // Starts the clear countdown, so the first updates clear the targets and extract the whole land
  // before any damage counts.
  ClearDamageTarget();
  return true;
}

bool WS_DestructionManager::Shutdown() {
  if (m_bInitialised) Release();
  return true;
}

// Frees everything and puts the state back to its start values. It serves the constructor, the
// destructor and Shutdown, so each step must cope with members that were never made. The pointers
// to the collision manager and the scene graph are not owned here and stay set.
void WS_DestructionManager::Release() {
  m_Submissions.Destroy();
  m_Blasts.Destroy();
  m_LaserStrikes.Destroy();
  m_Girders.Destroy();
  m_BuildingHits.clear();
  m_BuildingHits.shrink_to_fit();
  // The girder instance goes before the geometry set its shape was built on.
  ReleaseGirderInstance();
  ReleaseGeometry(m_pGeomSet);
  ReleaseGeometry(m_pGirderGeomSet);
  m_pDamagePass.reset();
  // Withdraws the failure this manager reported to the collision manager. It must run before
  // m_bDamagePassFailed is zeroed below, since that flag tells whether there was anything to
  // withdraw.
  if (m_bDamagePassFailed && m_pCollision != nullptr) m_pCollision->SetDamagePassFailed(false);
  m_pDamageRaster.reset();
  WS_ShaderProgram::ReleaseCamera(m_pCamera);
  m_bDamagePassFailed = 0;
  m_bClearPending = 0;
  m_bRenderPending = 0;
  m_bShapesPending = 0;
  m_bGpuTrusted = 0;
  m_bThemeTexturesTold = 0;
  m_bRestoreTarget = 0;
  m_uLastID = 0;
  m_DirtyRect = DirtyRect{0.0f, 0.0f, 0.0f, 0.0f};
  m_bDirtyRectEmpty = 1;
  m_uClearCountdown = 0;
  m_bDamagePassEnabled = 0;
  m_bClearing = 0;
  m_bCollisionPassEnabled = 0;
  m_uProbeCount = 0;
  m_bThemeTexturesLoaded = 0;
  m_bInitialised = 0;
  m_bLogicTicked = 0;
  m_LandAudit = LandAudit{};
  m_uAuditHanded = 0;
  m_uAuditDrawn = 0;
  m_bAuditRect = 0;
  m_pAuditBefore.reset();
}

// Empties the pools but keeps their memory. The building hits hold indices into the blast pool, so
// they have to be dropped together with the blasts.
void WS_DestructionManager::ReleaseRecords() {
  m_Submissions.ReleaseAll();
  m_Blasts.ReleaseAll();
  m_LaserStrikes.ReleaseAll();
  m_Girders.ReleaseAll();
  m_BuildingHits.clear();
}

// Forgets all damage and asks for a cleared target, while the geometries, the passes and the
// running ID stay.
void WS_DestructionManager::Reset() {
  ReleaseRecords();
  ClearDamageTarget();
}

// Only schedules the clear; Update carries it out as the countdown falls from 3. The dirty
// rectangle and the queued entries belong to damage that the clear wipes out, so both are dropped
// here.
void WS_DestructionManager::ClearDamageTarget() {
  m_uClearCountdown = 3;
  m_DirtyRect = DirtyRect{0.0f, 0.0f, 0.0f, 0.0f};
  m_bDirtyRectEmpty = 1;
  if (m_pGeomSet != nullptr) m_pGeomSet->ResetQueues();
}

// Opens the gate for blasts, laser strikes and baked girders, which are refused until
// m_bThemeTexturesLoaded is set. The textures themselves are looked up by BindThemeTextures at the
// drawn steps.
bool WS_DestructionManager::LoadThemeTextures() {
  if (!Initialise()) return false;
  m_bThemeTexturesLoaded = 1;
  return true;
}

// The count grows whether or not a scene graph is attached to take the probe.
void WS_DestructionManager::QueueProbe(float x, float y, float fSize) {
  ++m_uProbeCount;
  if (m_pRunTimeSceneGraph != nullptr) m_pRunTimeSceneGraph->AddExplosionProbe(x, y, fSize);
}

// Adds a node that refers to its record by pool index, with uKind choosing the pool. The shape is
// not copied, so the record must stay allocated for as long as the node exists. A node with uReady
// 0 holds up Update's walk for one tick.
uint32_t WS_DestructionManager::AppendSubmission(uint32_t uKind, float fTime, uint32_t uRecord,
                                                 uint8_t uReady) {
  const uint32_t u = m_Submissions.Allocate();
  if (u == kNil) return kNil;
  WS_DMSubmission& node = m_Submissions[u];
  node.time = fTime;
  node.submitted = 0;
  node.ready = uReady;
  node.kind = uKind;
  node.record = uRecord;
  return u;
}

// Takes a slot from the pool and stamps it with the next ID and the time. Returns kNil when there
// is no room. With bWithSubmission the node's slot is checked too, so the caller's later
// AppendSubmission finds one; a girder preview passes false because it gets no node until it is
// baked.
template <typename T>
uint32_t WS_DestructionManager::AllocateRecord(WS_DoubleLinkedList<T>& pool, float fTime,
                                               bool bWithSubmission) {
  // Every pool involved must have room, so that a refused request changes
  // nothing.
  if (pool.GetActiveCount() >= pool.GetMaxElements() ||
      (bWithSubmission && m_Submissions.GetActiveCount() >= m_Submissions.GetMaxElements())) {
    Assert(__LINE__, kCannotAllocate);
    return kNil;
  }
  const uint32_t u = pool.Allocate();
  pool[u].id = ++m_uLastID;
  pool[u].time = fTime;
  return u;
}

// Records a blast, queues its probe and submits it. Returns null, with nothing recorded, when the
// manager is not ready, when the land is indestructible and bForce is not set, or when a pool is
// full.
WS_DMExplosionBlast* WS_DestructionManager::Add(float fTime, float x, float y, float z, float fRadius,
                                                float fStrength, bool bForce) {
  if (!m_bInitialised || !m_bThemeTexturesLoaded) return nullptr;
  if (!bForce && m_bLandIndestructible) {
    // Indestructible land still gets the probe, at the same size a recorded blast would give.
    QueueProbe(x, y, 2.0f * fRadius);
    return nullptr;
  }
  const uint32_t u = AllocateRecord(m_Blasts, fTime, true);
  if (u == kNil) return nullptr;
  WS_DMExplosionBlast& b = m_Blasts[u];
  b.x = x;
  b.y = y;
  b.z = z;
  // The size is twice the radius because the strength falls off linearly from 1 at the centre to 0
  // at that distance, and cutOut is the level where the damage stops. Radius 30 at strength 1
  // gives size 60 and cutOut 0.5, a level reached at distance 30, the radius asked for.
  b.size = 2.0f * fRadius;
  b.cutOut = 1.0f - fStrength * 0.5f;
  ExpandDirtyRect(x, y, b.size);
  QueueProbe(x, y, b.size);
  // The rim's turn follows the position so every machine picks the same.
  const float v = (x + y) * 10.0f;
  // Converting a float beyond the 64-bit range, or one that is not finite, is undefined, so such a
  // position takes turn 0. The unsigned casts keep the low 32 bits and so give negative sums a
  // turn from 0 to 359 as well: x + y = 12.34 gives 123, and x + y = -0.15 gives -1, which wraps
  // to 4294967295 and leaves 255.
  const int64_t iWhole = std::isfinite(v) && std::fabs(v) < 9.0e18f ? static_cast<int64_t>(v) : 0;
  b.angle = static_cast<float>(static_cast<uint32_t>(static_cast<uint64_t>(iWhole)) % 360u);
  AppendSubmission(WS_DMKind_Blast, fTime, u, 1);
  ++m_LandAudit.uRecorded;
  return &b;
}

// Records a laser strike with its sizes and positions cut to whole numbers and its angles to whole
// degrees. Unlike a blast it queues no probe and cannot be forced on indestructible land.
WS_DMExplosionOMG* WS_DestructionManager::Add(float fTime, const WS_DMOmgDesc& desc) {
  if (!m_bInitialised || !m_bThemeTexturesLoaded || m_bLandIndestructible) return nullptr;
  const uint32_t u = AllocateRecord(m_LaserStrikes, fTime, true);
  if (u == kNil) return nullptr;
  WS_DMExplosionOMG& r = m_LaserStrikes[u];
  r.desc = desc;
  // Clamped before the loop below, which would otherwise run past the occluder array.
  if (r.desc.count > WS_DMOmgDesc::kMaxOccluders) r.desc.count = WS_DMOmgDesc::kMaxOccluders;
  // Radians to whole degrees, cut towards zero: 0.5 becomes 28 and -0.5 becomes -28.
  const auto degrees = [](float fRadians) {
    return std::trunc(static_cast<float>(static_cast<double>(fRadians) * (180.0 / 3.14159265358979323846)));
  };
  WS_DMOmgDesc& d = r.desc;
  d.x = std::trunc(d.x);
  d.y = std::trunc(d.y);
  d.z = std::trunc(d.z);
  d.width = std::trunc(d.width);
  d.height = std::trunc(d.height);
  d.angle = degrees(d.angle);
  for (uint32_t i = 0; i < d.count; ++i) {
    WS_DMOccluder& o = d.occluders[i];
    o.x = std::trunc(o.x);
    o.y = std::trunc(o.y);
    o.z = std::trunc(o.z);
    o.width = std::trunc(o.width);
    o.height = std::trunc(o.height);
    o.angle = degrees(o.angle);
  }
  // Doubled after the truncation, so 100.7 is stored as 200. StrikeContains expects this doubled
  // height.
  d.height *= 2.0f;
  // The beam can point any way from its apex, so the rectangle grows by a length no corner
  // exceeds. With a stored height of 200 and a width of 60 that is about 208.8, while the base
  // corners lie about 202.2 away.
  ExpandDirtyRect(d.x, d.y, std::sqrt(d.height * d.height + d.width * d.width));
  AppendSubmission(WS_DMKind_Omg, fTime, u, 1);
  ++m_LandAudit.uRecorded;
  return &r;
}

// Records a girder without submitting it: it is drawn by the girder geometry but is no part of the
// land until BakeGirder. That is why it needs neither the theme textures nor a free submission
// slot.
WS_DMGirder* WS_DestructionManager::Add(float fTime, const WS_DMGirderDesc& desc) {
  if (!m_bInitialised) return nullptr;  // no pools yet
  const uint32_t u = AllocateRecord(m_Girders, fTime, false);
  if (u == kNil) return nullptr;
  WS_DMGirder& g = m_Girders[u];
  g.desc = desc;
  float fReachX = 0.0f, fReachY = 0.0f;
  GetGirderReach(desc, fReachX, fReachY);
  ExpandDirtyRect(desc.x, desc.y, fReachX, fReachY);
  return &g;
}

// Takes back a girder that was not baked. A pointer that is not found in the pool is ignored.
void WS_DestructionManager::RemoveGirder(WS_DMGirder* pGirder) {
  const uint32_t u = m_Girders.IndexOf(pGirder);
  if (u == kNil) return;
  // A baked girder is part of the land's history: a submission refers to it.
  if (pGirder->desc.state == WS_DMGirderDesc::kStateBaked) return;
  m_Girders.Release(u);
  // Undoes the step AllocateRecord took, so a preview that comes and goes leaves the saved
  // m_uLastID as it was.
  --m_uLastID;
}

// Turns the newest girder record into part of the land. The caller names no record: the tail of
// the pool is taken and its description overwritten, so the girder must have been added first and
// be the last one added.
void WS_DestructionManager::BakeGirder(float fTime, const WS_DMGirderDesc& desc) {
  if (!m_bInitialised || !m_bThemeTexturesLoaded) return;
  const uint32_t u = m_Girders.Tail();
  if (u == kNil) {
    Assert(__LINE__, "pGirderBake");
    return;
  }
  // Checked before the record is touched, so a full submission list leaves the preview unbaked and
  // still removable.
  if (m_Submissions.GetActiveCount() >= m_Submissions.GetMaxElements()) {
    Assert(__LINE__, kCannotAllocate);
    return;
  }
  WS_DMGirder& g = m_Girders[u];
  g.desc = desc;
  // The beam turned by its angle: its corners reach beyond the larger of its
  // half length and half height.
  float fReachX = 0.0f, fReachY = 0.0f;
  GetGirderReach(desc, fReachX, fReachY);
  ExpandDirtyRect(desc.x, desc.y, fReachX, fReachY);
  AppendSubmission(WS_DMKind_Girder, fTime, u, 1);
  ++m_LandAudit.uRecorded;
  // Set after the whole description was copied over, which would otherwise bring back the caller's
  // state. From here on RemoveGirder refuses this record, whose index the new submission holds.
  g.desc.state = WS_DMGirderDesc::kStateBaked;
  // The land state takes the beam at once, on the logic tick: the game's
  // collision must see the same land whether or not a damage pass draws.
  if (m_pCollision != nullptr) m_pCollision->FillGirder(desc.x, desc.y, desc.width, desc.height, desc.angle);
}

namespace WS_DestructionManagerLocal {
// Walks from the head, so order 0 is the oldest record and the cost grows with the order. Null
// when the list is shorter.
template <typename T>
const T* NthOldest(const WS_DoubleLinkedList<T>& list, uint32_t uOrder) {
  uint32_t u = list.Head();
  for (uint32_t i = 0; i < uOrder && u != kNil; ++i) u = list.Next(u);
  return u == kNil ? nullptr : &list[u];
}
}  // namespace WS_DestructionManagerLocal

// The order counts the girders present now: when one is removed, the later ones move down by one.
const WS_DMGirder* WS_DestructionManager::GetGirder(uint32_t uOrder) const {
  return NthOldest(m_Girders, uOrder);
}
const WS_DMExplosionBlast* WS_DestructionManager::GetBlast(uint32_t uOrder) const {
  return NthOldest(m_Blasts, uOrder);
}
const WS_DMExplosionOMG* WS_DestructionManager::GetLaserStrike(uint32_t uOrder) const {
  return NthOldest(m_LaserStrikes, uOrder);
}

// Half extents of the upright box around the turned beam, where width and height are already half
// sizes. Half length 40, half height 10 and 30 degrees give 34.64 + 5 + 1 = 40.64 across and 20 +
// 8.66 + 1 = 29.66 up. The absolute values make it hold for every quadrant and for negative sizes.
void WS_DestructionManager::GetGirderReach(const WS_DMGirderDesc& desc, float& rReachX, float& rReachY) {
  const float a = desc.angle * 3.14159265358979323846f / 180.0f;
  const float c = std::fabs(XMath::Cos(a)), s = std::fabs(XMath::Sin(a));
  const float L = std::fabs(desc.width), H = std::fabs(desc.height);
  // One pixel more: the pixels whose centres the edges pass through.
  rReachX = c * L + s * H + 1.0f;
  rReachY = s * L + c * H + 1.0f;
}

void WS_DestructionManager::ExpandDirtyRect(float x, float y, float e) { ExpandDirtyRect(x, y, e, e); }

// Grows the rectangle to cover a box of half sizes ex and ey around (x, y), in world units with y
// pointing up.
void WS_DestructionManager::ExpandDirtyRect(float x, float y, float ex, float ey) {
  // A candidate off every number line would make the whole rectangle
  // meaningless: it is left out.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(ex) || !std::isfinite(ey)) return;
  // The damage pass draws a shape of a negative extent at its size: the
  // rectangle grows by it all the same.
  ex = std::fabs(ex);
  ey = std::fabs(ey);
  DirtyRect& r = m_DirtyRect;
  // The first box replaces the rectangle. Merging with the zeroed one would pull the centre of the
  // world into it.
  if (m_bDirtyRectEmpty) {
    r = DirtyRect{x - ex, x + ex, y + ey, y - ey};
  } else {
    r.minX = std::fmin(r.minX, x - ex);
    r.maxX = std::fmax(r.maxX, x + ex);
    r.maxY = std::fmax(r.maxY, y + ey);
    r.minY = std::fmin(r.minY, y - ey);
  }
  // Each side is clamped to its own world edge only. A box wholly beyond the right edge therefore
  // ends with minX above maxX and a negative width, which Update recognises and skips.
  if (r.minX < -kWorldHalfWidth) r.minX = -kWorldHalfWidth;
  if (r.maxX > kWorldHalfWidth) r.maxX = kWorldHalfWidth;
  if (r.maxY > kWorldHalfHeight) r.maxY = kWorldHalfHeight;
  if (r.minY < -kWorldHalfHeight) r.minY = -kWorldHalfHeight;
  m_bDirtyRectEmpty = 0;
}

// Gives left edge, top edge, width and height, measured from the world's lower left corner instead
// of its centre. An empty rectangle stands for the whole land. Update depends on that for entries
// whose own rectangle is gone: those left waiting by an earlier tick, and those loaded by
// SerialiseInState, which does not widen it.
void WS_DestructionManager::GetExtractionRect(float aRect[4]) const {
  if (m_bDirtyRectEmpty) {
    aRect[0] = 0.0f;
    aRect[1] = 2.0f * kWorldHalfHeight;
    aRect[2] = 2.0f * kWorldHalfWidth;
    aRect[3] = 2.0f * kWorldHalfHeight;
    return;
  }
  aRect[0] = m_DirtyRect.minX + kWorldHalfWidth;
  aRect[1] = m_DirtyRect.maxY + kWorldHalfHeight;
  aRect[2] = m_DirtyRect.maxX - m_DirtyRect.minX;
  aRect[3] = m_DirtyRect.maxY - m_DirtyRect.minY;
}

// Sets the part of the land to convert and read back, and switches the collision pass on. aRect
// has the layout of GetExtractionRect, with the top edge second.
void WS_DestructionManager::SetExtraction(const float aRect[4]) {
  std::memcpy(m_ExtractionRect, aRect, sizeof(m_ExtractionRect));
  // The land-state pixels the rectangle touches, for the read-back's audit.
  const auto pixel = [](float f, int32_t iMax) {
    // Clamped while still a float, as converting a value outside the integer's range is undefined.
    // A value that is not finite becomes pixel 0.
    const float fClamped = std::isfinite(f) ? std::fmax(0.0f, std::fmin(static_cast<float>(iMax), f)) : 0.0f;
    return static_cast<int32_t>(fClamped);
  };
  // The texture's width counts bytes of eight pixels, hence the factor 8 for the last column.
  constexpr int32_t kRight = 8 * static_cast<int32_t>(WS_CollisionManager::LANDSTATE_TEXTURE_WIDTH) - 1;
  constexpr int32_t kTop = static_cast<int32_t>(WS_CollisionManager::LANDSTATE_TEXTURE_HEIGHT) - 1;
  // First column, lowest row, last column and highest row, all inclusive. A rectangle from 10.5
  // with width 4 touches columns 10 to 14; one that ends exactly at 14 stops at column 13.
  const int32_t aPixels[4] = {pixel(std::floor(aRect[0]), kRight), pixel(std::floor(aRect[1] - aRect[3]), kTop),
                              pixel(std::ceil(aRect[0] + aRect[2]) - 1.0f, kRight),
                              pixel(std::ceil(aRect[1]) - 1.0f, kTop)};
  // One update can set two rectangles, the whole land for a clear and then the new damage, so the
  // audit keeps the box around both until ReadBackWithAudit drops it.
  if (m_bAuditRect) {
    m_aAuditRect[0] = std::min(m_aAuditRect[0], aPixels[0]);
    m_aAuditRect[1] = std::min(m_aAuditRect[1], aPixels[1]);
    m_aAuditRect[2] = std::max(m_aAuditRect[2], aPixels[2]);
    m_aAuditRect[3] = std::max(m_aAuditRect[3], aPixels[3]);
  } else {
    std::memcpy(m_aAuditRect, aPixels, sizeof(m_aAuditRect));
  }
  m_bAuditRect = 1;
  m_bCollisionPassEnabled = 1;
  if (m_pCollision != nullptr && m_pCollision->IsInitialised())
    m_pCollision->SetExtractionViewport(aRect[0], aRect[1], aRect[2], aRect[3]);
}

// Fills one building slot. (x0, y0) is the upper left corner before the transform, with the height
// measured downwards. HandOver tests only the first m_uBuildingCount slots.
void WS_DestructionManager::SetBuilding(uint32_t uBuildingIndex, uint32_t uKey, float x0, float y0,
                                        float fWidth, float fHeight, const XMatrix4f& transform) {
  if (uBuildingIndex >= WS_BUILDINGS_MAX) {
    Assert(__LINE__, "uBuildingIndex < WS_BUILDINGS_MAX");
    return;
  }
  WS_DMBuilding& b = m_Buildings[uBuildingIndex];
  b.key = uKey;
  b.x0 = x0;
  b.y0 = y0;
  b.width = fWidth;
  b.height = fHeight;
  b.transform = transform;
}

// Tells whether a blast reaches a building, cheapest test first: two circle tests around the
// rectangle's centre settle the clear cases, and the turned rectangle is only worked out for those
// in between.
bool WS_DestructionManager::BlastHitsBuilding(const WS_DMExplosionBlast& blast, const WS_DMBuilding& b) {
  // The blast's reach. Size 60 with cutOut 0.5 gives 30; a cutOut of 0.9 is capped at 0.6 and
  // gives 36.
  const float f = blast.size * std::fmin(blast.cutOut, 0.6f);
  const float hw = b.width * 0.5f, hh = b.height * 0.5f;
  const float cx = b.x0 + hw, cy = b.y0 - hh;
  const float r = std::sqrt(hw * hw + hh * hh);
  const float dx = blast.x - cx, dy = blast.y - cy;
  const float d2 = dx * dx + dy * dy;
  // Beyond the circle through the corners plus the reach, no part of the rectangle can be touched.
  if (d2 > (r + f) * (r + f)) return false;
  // Nearer than the largest circle inside the rectangle plus the reach, the two must overlap.
  const float fInner = std::fmin(hw, hh) + f;
  if (d2 < fInner * fInner) return true;
  // Keeps the division below from dividing by zero. A blast exactly on the centre gets this far
  // only when fInner is 0 as well.
  if (d2 == 0.0f) {
    Assert(__LINE__, "x * x + y * y != 0.0f");
    return true;
  }
  const float fLen = std::sqrt(d2);
  const float px = blast.x + f * dx / fLen, py = blast.y + f * dy / fLen;
  XVector4f aCorners[4];
  GetOrientedRectCorners(b.x0, b.y0, b.width, b.height, b.transform, aCorners);
  const float p0x = aCorners[0].x, p0y = aCorners[0].y;
  const float p1x = aCorners[1].x, p1y = aCorners[1].y;
  const float p2x = aCorners[3].x, p2y = aCorners[3].y;
  const float ax = p1x - p0x, ay = p1y - p0y, bx = p2x - p1x, by = p2y - p1y;
  // Projects the point on two neighbouring sides without dividing by their lengths: it lies
  // between the ends of a side when the product is from 0 to the side's squared length. A side of
  // length 10 accepts 0 to 100, and a point level with its middle gives 50. Both ends count as
  // inside.
  const float fA = (px - p0x) * ax + (py - p0y) * ay;
  const float fB = (px - p1x) * bx + (py - p1y) * by;
  return fA >= 0.0f && fA <= ax * ax + ay * ay && fB >= 0.0f && fB <= bx * bx + by * by;
}

// Tells whether damage covers a point of the building with this key. Without a key, or with no
// buildings set, the answer is yes. Laser strikes count for any building, while a blast counts
// only when HandOver recorded a hit on this key.
bool WS_DestructionManager::IsBuildingDamagedAt(float x, float y, uint32_t uKey) const {
  if (uKey == 0 || m_uBuildingCount == 0) return true;
  for (uint32_t u = m_LaserStrikes.Head(); u != kNil; u = m_LaserStrikes.Next(u))
    if (StrikeContains(m_LaserStrikes[u].desc, x, y)) return true;
  for (const BuildingHit& hit : m_BuildingHits) {
    if (hit.key != uKey) continue;
    // The index stays valid because blasts are released only all at once, together with the hits.
    const WS_DMExplosionBlast& b = m_Blasts[hit.blast];
    const float dx = x - b.x, dy = y - b.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Tested before the division, so a blast of size 0 is passed over.
    if (d < b.size) {
      const float e = 1.0f - d / b.size;
      // The falloff is 1 at the centre and 0 at the blast's size. The second test lets a weak
      // blast reach at least 0.6 of its size: with size 60 and cutOut 0.5, distance 33 leaves
      // 0.45, which fails the first test but passes the second.
      if (e > b.cutOut || e > 0.4f) return true;
    }
  }
  return false;
}

// One step of the land's cycle. Between logic ticks it only moves the clear countdown on and
// refreshes the drawn girders; a tick also reads back the last conversion, hands over new entries
// and runs the CPU passes. The render step that follows draws the same queues, so they must stay
// filled until the next tick.
bool WS_DestructionManager::Update() {
  // m_bGpuTrusted: 1 while the GPU's damage target holds what the CPU's
  // does; 2 from the CPU's clear until the GPU's, when no render step was
  // missed in between; 0 otherwise.
  if (m_bLogicTicked && m_bRenderPending) {
    // The render step after the last tick did not run. When that tick
    // handed shapes over, the GPU's damage target lacks them until its next
    // clear; a clear or an extraction alone is still done by the next
    // render step (their flags stay set), so nothing is lost.
    m_bRenderPending = 0;
    const bool bShapesLost = m_bShapesPending != 0;
    m_bShapesPending = 0;
    if (bShapesLost && m_bGpuTrusted != 0 && m_pDamagePass && !m_bMissedRenderTold) {
      WS_Report(20,
                "WS_DestructionManager: a render step was missed between two logic ticks: the land state "
                "takes the CPU passes until the damage target is next cleared");
      m_bMissedRenderTold = 1;
    }
    if (bShapesLost) m_bGpuTrusted = 0;
  }
  if (m_bLogicTicked && m_bCollisionPassEnabled) {
    // The collision pass converted the previous step's damage: its
    // rectangle goes into the land state now, and the pass ends here.
    if (m_pCollision != nullptr && m_pCollision->IsInitialised()) ReadBackWithAudit();
    m_bCollisionPassEnabled = 0;
  }
  if (!Initialise()) return false;
  // ClearDamageTarget starts this at 3. The first update takes it to 2 and clears, the second
  // takes it to 1 and ends the clearing, and the third takes it to 0.
  if (m_uClearCountdown > 0) {
    --m_uClearCountdown;
    if (m_uClearCountdown == 2) {
      m_bDamagePassEnabled = 1;
      m_bClearing = 1;
      m_bClearPending = 1;
      if (m_pDamageRaster) m_pDamageRaster->Clear();
      // What the passes had left to draw is cleared with the rest.
      m_bRenderPending = 0;
      m_bShapesPending = 0;
      m_bGpuTrusted = 2;
      const float aWhole[4] = {0.0f, 2.0f * kWorldHalfHeight, 2.0f * kWorldHalfWidth,
                               2.0f * kWorldHalfHeight};
      SetExtraction(aWhole);
    } else if (m_uClearCountdown == 1) {
      m_bDamagePassEnabled = 0;
      m_bClearing = 0;
    }
  }
  // Done on every update, not only on ticks, so a girder preview that moves in between is drawn
  // where it stands.
  CopyGirders();
  if (!m_bLogicTicked) return true;

  // The damage pass drew the previous hand-over and emptied the queues;
  // without a pass the walk empties them itself.
  m_pGeomSet->ResetQueues();
  if (m_Submissions.IsChanged()) {
    bool bReachedEnd = true;
    uint32_t u = m_Submissions.Cursor();
    while (u != kNil) {
      WS_DMSubmission& node = m_Submissions[u];
      if (node.submitted || !node.ready) {
        // A node that is not ready ends this tick's walk, and it and all after it are made ready
        // for the next one. After a load with ready flags 1, 1, 0, 1 the first tick hands over two
        // entries and the second tick the other two.
        for (uint32_t v = u; v != kNil; v = m_Submissions.Next(v)) m_Submissions[v].ready = 1;
        bReachedEnd = false;
        break;
      }
      // Beyond a queue's capacity the rest waits for the next tick.
      if (node.kind <= WS_DMKind_Girder && !m_pGeomSet->HasRoomFor(node.kind)) {
        bReachedEnd = false;
        break;
      }
      HandOver(node);
      ++m_uAuditHanded;
      ++m_LandAudit.uHanded;
      m_bShapesPending = 1;
      node.submitted = 1;
      m_bCollisionPassEnabled = 1;
      u = m_Submissions.Next(u);
      // Moved on after each entry, so a walk stopped by a full queue resumes at the first entry
      // still waiting.
      m_Submissions.SetCursor(u);
    }
    // Stays set while entries wait, since this flag alone makes the next tick walk on.
    if (bReachedEnd) m_Submissions.SetChanged(false);
    m_bDamagePassEnabled = 1;
    float aRect[4];
    GetExtractionRect(aRect);
    // Damage wholly off the land leaves a rectangle with a negative side, which sets no
    // extraction.
    if (aRect[2] > 0.0f && aRect[3] > 0.0f) SetExtraction(aRect);
    // Emptied even when entries still wait; the tick that takes them then finds no rectangle and
    // extracts the whole land.
    m_DirtyRect = DirtyRect{0.0f, 0.0f, 0.0f, 0.0f};
    m_bDirtyRectEmpty = 1;
  } else if (m_bDamagePassEnabled) {
    // Nothing new was submitted, so the pass is switched off and does not draw again. A clear
    // still gets through by m_bClearPending.
    m_bDamagePassEnabled = 0;
  }
  // The passes on the CPU, as the render step draws them on the GPU.
  if (m_bDamagePassEnabled && m_pDamageRaster) m_pDamageRaster->Apply(*m_pGeomSet);
  // Runs after the raster took this tick's entries, so the conversion includes them. The result
  // enters the land state at the next tick, through ReadBackWithAudit.
  if (m_bCollisionPassEnabled && m_pCollision != nullptr && m_pCollision->IsInitialised())
    m_pCollision->ConvertOnCpu(m_pDamageRaster.get());
  // Tells RenderTick there is work. If it is still set at the next tick, Update knows the render
  // step was missed.
  if (m_bDamagePassEnabled || m_bCollisionPassEnabled || m_bClearPending) m_bRenderPending = 1;
  m_bLogicTicked = 0;
  return true;
}

// Brings the converted rectangle into the land state and counts the pixels that changed, by
// comparing the rows before and after. The counts are for the report only; the land is not altered
// by them.
void WS_DestructionManager::ReadBackWithAudit() {
  WS_CollisionManager& collision = *m_pCollision;
  constexpr size_t kRowBytes = WS_CollisionManager::LANDSTATE_TEXTURE_WIDTH;
  constexpr int32_t kRows = static_cast<int32_t>(WS_CollisionManager::LANDSTATE_TEXTURE_HEIGHT);
  const uint8_t* pLand = std::as_const(collision).GetLandState();
  const bool bDamage = m_uAuditHanded > 0;
  // The rows compared: the rectangle's with a margin; the whole land at the
  // first read-back of damage and every kWholeLandCheckEvery-th after it,
  // and where no rectangle was set.
  const bool bWhole =
      !m_bAuditRect || (bDamage && m_LandAudit.uReadBacks % kWholeLandCheckEvery == 0);
  // Rows on either side of the rectangle are compared as well, so that changes just outside it are
  // noticed.
  const int32_t iFirstRow = bWhole ? 0 : std::max(0, m_aAuditRect[1] - kAuditMarginRows);
  const int32_t iLastRow = bWhole ? kRows - 1 : std::min(kRows - 1, m_aAuditRect[3] + kAuditMarginRows);
  if (pLand != nullptr) {
    // Allocated once at the size of the whole land and kept until Release. Only the rows to be
    // compared are refreshed, at the same offsets as in the land state; the others may be out of
    // date and are not read.
    if (!m_pAuditBefore) m_pAuditBefore.reset(new uint8_t[WS_CollisionManager::kLandStateBytes]);
    const size_t uFirst = static_cast<size_t>(iFirstRow) * kRowBytes;
    std::memcpy(m_pAuditBefore.get() + uFirst, pLand + uFirst, static_cast<size_t>(iLastRow - iFirstRow + 1) * kRowBytes);
  }
  // The copy above must be complete by now, as the read-back writes into the very memory pLand
  // points to.
  collision.RequestExtraction();
  collision.ReadBackLandState();
  uint64_t uLost = 0, uGained = 0, uOutside = 0;
  if (pLand != nullptr) {
    for (int32_t r = iFirstRow; r <= iLastRow; ++r) {
      const size_t uRow = static_cast<size_t>(r) * kRowBytes;
      const uint8_t* pOld = m_pAuditBefore.get() + uRow;
      const uint8_t* pNew = pLand + uRow;
      // Most read-backs leave many rows alone, and one comparison skips such a row without looking
      // at its bytes.
      if (std::memcmp(pOld, pNew, kRowBytes) == 0) continue;
      const bool bRowInside = m_bAuditRect && r >= m_aAuditRect[1] && r <= m_aAuditRect[3];
      for (size_t u = 0; u < kRowBytes; ++u) {
        if (pOld[u] == pNew[u]) continue;
        // The byte's pixels inside the rectangle's columns.
        uint32_t uInside = 0;
        if (bRowInside)
          for (uint32_t b = 0; b < 8; ++b) {
            // The lowest bit is the leftmost pixel. Byte 2 holds columns 16 to 23, so a rectangle
            // from column 18 to 30 marks its bits 2 to 7, which is 0xFC.
            const int32_t c = static_cast<int32_t>(u * 8 + b);
            if (c >= m_aAuditRect[0] && c <= m_aAuditRect[2]) uInside |= 1u << b;
          }
        // A set bit is solid land. Old 1100 and new 1010 in binary give 0100 lost and 0010 gained.
        const uint32_t uLostBits = static_cast<uint32_t>(pOld[u] & ~pNew[u]) & 0xFFu;
        const uint32_t uGainedBits = static_cast<uint32_t>(pNew[u] & ~pOld[u]) & 0xFFu;
        uLost += static_cast<uint64_t>(std::popcount(uLostBits & uInside));
        uGained += static_cast<uint64_t>(std::popcount(uGainedBits & uInside));
        uOutside += static_cast<uint64_t>(std::popcount((uLostBits | uGainedBits) & ~uInside & 0xFFu));
      }
    }
  }
  if (bDamage) {
    // Counted after bWhole was chosen, so the first read-back of damage sees 0 and checks the
    // whole land.
    ++m_LandAudit.uReadBacks;
    if (bWhole) ++m_LandAudit.uWholeLandChecks;
  }
  m_LandAudit.uLostInside += uLost;
  m_LandAudit.uGainedInside += uGained;
  m_LandAudit.uChangedOutside += uOutside;
  // A read-back without damage, such as that of a clear, is reported only when it changed
  // something.
  if (bDamage || uLost != 0 || uGained != 0 || uOutside != 0) {
    const WS_CollisionManager::ReadBackSource source = collision.GetLastReadBackSource();
    WS_Report(20,
              "WS_DestructionManager: %u damage entries went through the damage pass, %u of them drawn on the "
              "GPU; the collision pass's read-back (%s) lost %llu solid pixels inside their rectangle of columns "
              "%d to %d, rows %d to %d, gained %llu there and changed %llu outside it (rows %d to %d compared)",
              m_uAuditHanded, m_uAuditDrawn,
              source == WS_CollisionManager::kReadBackGpu   ? "GPU"
              : source == WS_CollisionManager::kReadBackCpu ? "CPU"
                                                            : "none",
              static_cast<unsigned long long>(uLost), m_bAuditRect ? m_aAuditRect[0] : -1,
              m_bAuditRect ? m_aAuditRect[2] : -1, m_bAuditRect ? m_aAuditRect[1] : -1,
              m_bAuditRect ? m_aAuditRect[3] : -1, static_cast<unsigned long long>(uGained),
              static_cast<unsigned long long>(uOutside), iFirstRow, iLastRow);
  }
  // Starts the next step's count. Dropping the rectangle makes the next SetExtraction begin a new
  // one instead of widening this one.
  m_uAuditHanded = 0;
  m_uAuditDrawn = 0;
  m_bAuditRect = 0;
}

// Prints the totals and zeroes them, so each report covers the time since the one before.
void WS_DestructionManager::ReportLandAudit() {
  const LandAudit& a = m_LandAudit;
  WS_Report(20,
            "WS_DestructionManager: the land took %u damage entries recorded, %u handed to the damage pass, %u "
            "drawn by it on the GPU; %u read-backs of damage (%u of them checked over the whole land) lost %llu "
            "solid pixels inside their rectangles, gained %llu there and changed %llu outside them",
            a.uRecorded, a.uHanded, a.uDrawn, a.uReadBacks, a.uWholeLandChecks,
            static_cast<unsigned long long>(a.uLostInside), static_cast<unsigned long long>(a.uGainedInside),
            static_cast<unsigned long long>(a.uChangedOutside));
  m_LandAudit = LandAudit{};
}

// The render step's entry. It runs the passes when Update left work, when a lost target must be
// refilled, when the target is first needed, or when the display's script has changed under the
// pass.
void WS_DestructionManager::RenderTick() {
  if (m_pGirderShape != nullptr) BindGirderTextures();
  if (m_pCollision != nullptr) m_pCollision->PrepareRender();
  // A target lost with its context is made again at once, and one first
  // needed (a world baked here, not loaded) is made at its first render
  // step: the drawn landscape shows the land through it.
  const bool bFirstNeed = !m_pDamagePass && !m_bDamagePassFailed && WS_RenderData::IsDrawingEnabled() &&
                          IsDamageTargetNeeded();
  if (m_bRenderPending || m_bRestoreTarget || bFirstNeed ||
      (m_pDamagePass && !m_pDamagePass->IsOnCurrentScript())) {
    // Cleared before the passes run: to Update it means that the render step took place, not that
    // drawing succeeded.
    m_bRenderPending = 0;
    RenderPasses();
  }
}

// Makes the damage pass ahead of the first render step that would need it.
void WS_DestructionManager::SetUpLandPasses() {
  // A run that does not draw the world (no context, or told not to draw)
  // keeps the land through the CPU passes.
  if (!WS_RenderData::IsDrawingEnabled()) return;
  if (m_pCollision != nullptr) {
    m_pCollision->RequireSceneScript();
    m_pCollision->PrepareRender();
  }
  SetUpDamagePass();
}

// Returns true only with a created pass on the current scene script, making or remaking it when
// needed.
bool WS_DestructionManager::SetUpDamagePass() {
  // Without a render manager drawing (a headless run) the CPU passes alone
  // carry the land.
  if (!m_bInitialised || m_pGeomSet == nullptr || WS_ShaderProgram::FindDrawingScript() == nullptr || !SetupCamera())
    return false;
  // A failure is final for this context: no further attempt is made until OnRenderContextLost or
  // Release resets the flag.
  if (m_bDamagePassFailed) return false;
  if (m_pDamagePass && m_pDamagePass->IsCreated() && m_pDamagePass->IsOnCurrentScript()) return true;
  // A pass made on an earlier script (the display was made again): the new
  // script's target takes the land from the CPU's copy.
  if (m_pDamagePass && m_pDamagePass->IsCreated()) m_bRestoreTarget = 1;
  if (!m_pDamagePass) m_pDamagePass = std::make_unique<WS_DamagePass>();
  if (!m_pDamagePass->Create(m_pGeomSet, m_pCamera)) {
    m_pDamagePass.reset();
    // The collision manager is told as well, and the GPU's target loses its trust, so the land
    // goes on through the CPU's conversion.
    m_bDamagePassFailed = 1;
    m_bGpuTrusted = 0;
    if (m_pCollision != nullptr) m_pCollision->SetDamagePassFailed(true);
    return false;
  }
  if (!m_bSetUpTold)
    WS_Report(20,
              "WS_DestructionManager: the damage pass draws from the scene script (\"DamagePass\" into "
              "DRC_FullSurface through the instance \"Damage\" in DamagePass:Damage, occluders into "
              "DRC_OMGOccluder)");
  m_bSetUpTold = 1;
  // The drawn landscape finds the damage target by name again.
  WS_System::ForgetLandscapeLookups();
  return true;
}

// True once a pass exists or must be restored, once the collision manager runs, or when entries
// are queued.
bool WS_DestructionManager::IsDamageTargetNeeded() const {
  return m_pDamagePass || m_bRestoreTarget || (m_pCollision != nullptr && m_pCollision->IsInitialised()) ||
         (m_pGeomSet != nullptr && m_pGeomSet->m_SubmissionQueueCount > 0);
}

// Draws the step on the GPU in a fixed order: make the pass, restore a new target, clear and draw
// the queue, then convert. Each step that fails lowers m_bGpuTrusted, and the conversion runs only
// when it is 1.
void WS_DestructionManager::RenderPasses() {
  if (!IsDamageTargetNeeded()) {
    // Nothing asked for the target yet (the front end, before any world):
    // it is not made. A clear is then the new target's own, which is made
    // clear.
    if (m_bClearPending) {
      m_bClearPending = 0;
      // From 2 the clear completes the trust; any other value means the target missed something,
      // and it stays out of use.
      m_bGpuTrusted = m_bGpuTrusted == 2 ? 1 : 0;
    }
    return;
  }
  if (!SetUpDamagePass()) {
    m_bGpuTrusted = 0;
    return;
  }
  if (m_bRestoreTarget) {
    // The new target takes what the CPU's copy holds, which the shapes
    // handed over this tick already reached (drawing them again below
    // changes nothing).
    m_bRestoreTarget = 0;
    // With a clear still to come the trust is set to 2, which the clear below raises to 1. Without
    // one, the restored target already equals the CPU's copy.
    if (m_pDamageRaster && m_pDamagePass->Restore(*m_pDamageRaster)) m_bGpuTrusted = m_bClearPending ? 2 : 1;
  }
  const bool bClear = m_bClearPending != 0;
  if (bClear) {
    m_bClearPending = 0;
    m_bGpuTrusted = m_bGpuTrusted == 2 ? 1 : 0;
  }
  // A clear has to be drawn even on a tick without damage, when the damage pass is switched off.
  if (m_bDamagePassEnabled || bClear) {
    BindThemeTextures();
    // The pass clears its target first when asked, then draws the queue.
    const uint32_t uDrawnBefore = m_pDamagePass->GetDrawnCount();
    // After a failed draw the target lacks shapes the CPU has, so the conversion below is skipped.
    if (!m_pDamagePass->Draw(*m_pGeomSet, bClear)) m_bGpuTrusted = 0;
    // The pass's counter runs on from step to step, so this step's share is the difference.
    const uint32_t uDrawn = m_pDamagePass->GetDrawnCount() - uDrawnBefore;
    m_uAuditDrawn += uDrawn;
    m_LandAudit.uDrawn += uDrawn;
    // These shapes have reached the GPU's step, so Update does not count them as lost.
    m_bShapesPending = 0;
  }
  // A target that missed damage is not converted: the CPU pass stands.
  if (m_bCollisionPassEnabled && m_bGpuTrusted == 1 && m_pCollision != nullptr &&
      m_pCollision->IsInitialised())
    m_pCollision->RenderPass(m_pDamagePass->GetTargetTexture());
}

// Looks up the rim and occluder pictures and puts their handles into the geometry set, with -1 for
// one that is not found. A single flag serves all the names: the first one missing is reported,
// and later ones stay silent until Release resets it.
void WS_DestructionManager::BindThemeTextures() {
  // Looked up at each drawn step: the render data keeps what it found, and
  // a texture made anew (another theme, a new context) is picked up here.
  static constexpr const char* kRims[4] = {"DamageRim1", "DamageRim2", "DamageRim3", "DamageRim4"};
  uint32_t auRims[4];
  for (uint32_t i = 0; i < 4; ++i) {
    auRims[i] = WS_RenderData::FindTexture(kRims[i]);
    if (auRims[i] == 0 && !m_bThemeTexturesTold) {
      WS_Report(30, "Could not find Destruction Manager DamageRim%u Texture Resource", i + 1);
      m_bThemeTexturesTold = 1;
    }
  }
  const uint32_t uLaser = WS_RenderData::FindTexture("DamageOMG_Occluders");
  if (uLaser == 0 && !m_bThemeTexturesTold) {
    WS_Report(30, "Could not find Destruction Manager Damage OMG Resource");
    m_bThemeTexturesTold = 1;
  }
  // The whole pass draws its blasts with the fourth rim picture.
  m_pGeomSet->m_iRimTexture = auRims[3] ? static_cast<int32_t>(auRims[3]) : -1;
  m_pGeomSet->m_iOccluderSurfaceTexture = uLaser ? static_cast<int32_t>(uLaser) : -1;
}

// Drops what belonged to the lost context and prepares for the next one. The land itself is
// unharmed, because the CPU raster holds the same damage.
void WS_DestructionManager::OnRenderContextLost() {
  if (m_pDamagePass) {
    m_pDamagePass->Abandon();
    m_pDamagePass.reset();
    // Makes the next render step fill the new target from the CPU's copy. It is set only if there
    // was a pass whose target could be lost.
    m_bRestoreTarget = 1;
  }
  // A new context deserves a new attempt, so the earlier failure is forgotten here and in the
  // collision manager.
  m_bDamagePassFailed = 0;
  if (m_pCollision != nullptr) m_pCollision->SetDamagePassFailed(false);
  m_bGpuTrusted = 0;
  if (m_pGeomSet != nullptr) {
    // The handles named textures of the old context. BindThemeTextures looks them up again before
    // the next draw.
    m_pGeomSet->m_iRimTexture = -1;
    m_pGeomSet->m_iOccluderSurfaceTexture = -1;
  }
  if (m_pGirderGeomSet != nullptr)
    for (uint32_t& uTexture : m_pGirderGeomSet->m_TextureHandles) uTexture = 0;
  if (m_pCollision != nullptr) m_pCollision->OnRenderContextLost();
}

// Makes the drawn instance of the girders and puts it in the middle landscape layer. An earlier
// instance is released first, and a failure at any point leaves none behind.
bool WS_DestructionManager::CreateGirderInstance() {
  ReleaseGirderInstance();
  if (!WS_RenderData::IsDrawingEnabled() || m_pGirderGeomSet == nullptr) return false;
  // Making the instance runs its callback, which builds the shape below the
  // instance's root group; the root then stands in the world's group of the
  // middle layer, after the landscape's instance.
  XGraphicalResourceManager* pResources = QebGetGraphicalResourceManager();
  XResourceInstance* pMade = nullptr;
  HRESULT result = E_FAIL;
  if (pResources != nullptr && pResources->IsInitialised()) {
    // BuildGirderInstance is static and learns through this pointer which manager it builds for.
    // The previous value is put back afterwards, so creations may nest and later callbacks do not
    // see a stale manager.
    WS_DestructionManager* pPrevious = s_pCreatingGirder;
    s_pCreatingGirder = this;
    result = pResources->CreateInstance("Girder", pMade, nullptr, true);
    s_pCreatingGirder = pPrevious;
  }
  QEB_ASSERT(SUCCEEDED(result) && "XSUCCEEDED(result)");
  // A null shape means the callback did not run or could not build, even if an instance was made.
  // The type test is what permits the cast below.
  if (FAILED(result) || pMade == nullptr || pMade->GetResourceType() != kRDT_Custom || m_pGirderShape == nullptr) {
    if (pMade != nullptr) pMade->Release();
    WS_Report(30, "WS_DestructionManager::CreateGirderInstance --> the girders cannot be drawn");
    ReleaseGirderInstance();
    return false;
  }
  m_pGirderInstance = static_cast<XCustomInstance*>(pMade);
  WS_RenderData::Get().SetInLayer("FWDP_Transparent:WS_LandscapeMID", m_pGirderInstance->GetRootNode(), true);
  BindGirderTextures();
  return true;
}

// Callback of the instance's creation: builds the shader instance and the shape, and hangs the
// shape below the instance's root. When CreateGirderInstance is not the one asking, the world's
// own manager is used, if there is a world.
bool WS_DestructionManager::BuildGirderInstance(XContainer* pInstanceRoot) {
  WS_DestructionManager* pManager = s_pCreatingGirder;
  if (pManager == nullptr)
    if (WS_System* pWorld = WS_System::PeekInstance()) pManager = &pWorld->GetDestructionManager();
  if (pManager == nullptr || pManager->m_pGirderGeomSet == nullptr || pInstanceRoot == nullptr ||
      !pInstanceRoot->GetClass()->IsKindOf(&XInteriorNode::c_class))
    return false;
  // The callback may run again for the same manager, so the references from the earlier run are
  // given back first.
  if (pManager->m_pGirderShape != nullptr) pManager->m_pGirderShape->Release();
  pManager->m_pGirderShape = nullptr;
  if (pManager->m_pGirderShaderInstance != nullptr) pManager->m_pGirderShaderInstance->Release();
  pManager->m_pGirderShaderInstance = WS_RenderData::CreateShaderInstance(
      "Girder", "Root.System.WSGirderV.Vert", "Root.System.WSGirderF.Frag", "ModelViewProj");
  WS_RenderData::SetShaderEngineValue(pManager->m_pGirderShaderInstance, 0.9f);
  if (pManager->m_pGirderShaderInstance != nullptr)
    pManager->m_pGirderShape =
        WS_RenderData::CreateShape("XGirderShape", pManager->m_pGirderShaderInstance, pManager->m_pGirderGeomSet);
  if (pManager->m_pGirderShape == nullptr) return false;
  XMFImpl::AppendInterface(pInstanceRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pManager->m_pGirderShape));
  return true;
}

// Takes the root out of its layer while the instance still exists, then releases the instance, the
// shape and the shader instance. Each part may be absent, as after a creation that failed halfway.
void WS_DestructionManager::ReleaseGirderInstance() {
  if (m_pGirderInstance != nullptr) {
    WS_RenderData::Get().SetInLayer("FWDP_Transparent:WS_LandscapeMID", m_pGirderInstance->GetRootNode(), false);
    m_pGirderInstance->Release();
    m_pGirderInstance = nullptr;
  }
  if (m_pGirderShape != nullptr) m_pGirderShape->Release();
  m_pGirderShape = nullptr;
  if (m_pGirderShaderInstance != nullptr) m_pGirderShaderInstance->Release();
  m_pGirderShaderInstance = nullptr;
}

// Runs at each render step once the shape exists, so handles zeroed by a lost context are filled
// again. An unknown texture gets size (0, 0), and nothing changes while the device is not ready.
void WS_DestructionManager::BindGirderTextures() {
  static constexpr const char* kNames[XGirderGeomSet::kTextures] = {"WE_Girder_01", "WE_Girder_02",
                                                                    "WE_GirderGirth_01", "WE_GirderGirth_02"};
  if (m_pGirderGeomSet == nullptr || !WS_ShaderProgram::IsDeviceReady()) return;
  for (uint32_t i = 0; i < XGirderGeomSet::kTextures; ++i) {
    m_pGirderGeomSet->m_TextureHandles[i] = WS_RenderData::FindTexture(kNames[i]);
    float fWidth = 0.0f, fHeight = 0.0f;
    if (!WS_RenderData::GetTextureSize(kNames[i], fWidth, fHeight)) fWidth = fHeight = 0.0f;
    m_pGirderGeomSet->m_TextureSizes[i].Set(fWidth, fHeight);
  }
}

// Copies one record into the geometry queue of its kind. Update has checked the queue's room
// beforehand.
void WS_DestructionManager::HandOver(const WS_DMSubmission& node) {
  switch (node.kind) {
    case WS_DMKind_Blast: {
      const WS_DMExplosionBlast& b = m_Blasts[node.record];
      m_pGeomSet->AppendBlast(XDamageBlastEntry{b.x, b.y, b.z, b.size, b.angle, b.cutOut});
      // Clamped so the loop stays within the building array.
      const uint32_t uCount = m_uBuildingCount < kBuildingsMax ? m_uBuildingCount : kBuildingsMax;
      for (uint32_t i = 0; i < uCount; ++i)
        if (BlastHitsBuilding(b, m_Buildings[i])) m_BuildingHits.push_back({m_Buildings[i].key, node.record});
      break;
    }
    case WS_DMKind_Omg:
      m_pGeomSet->AppendOmg(m_LaserStrikes[node.record].desc);
      break;
    case WS_DMKind_Girder: {
      const WS_DMGirderDesc& g = m_Girders[node.record].desc;
      m_pGeomSet->AppendGirder(XDamageGirderEntry{g.width, g.height, g.x, g.y, g.z, g.angle});
      break;
    }
    default:
      Assert(__LINE__, "Not supported");
      break;
  }
}

// The girder geometry draws at most 50 girders: the newest, so that the
// girder tool's preview (always the newest) is drawn even beside 59 baked
// girders, which are in the land already.
void WS_DestructionManager::CopyGirders() {
  // The water level as a share of the world's height from its bottom: level 0, the middle, gives
  // 0.5. Without water it is 0.
  m_pGirderGeomSet->m_WaterHeight =
      m_bHasWater ? (m_fWaterLevel + kWorldHalfHeight) / (2.0f * kWorldHalfHeight) : 0.0f;
  uint32_t u = m_Girders.Head();
  // Steps over the oldest records until no more than the limit remain, which also keeps the copy
  // below within its array. With 60 girders and a limit of 50 the first 10 are skipped.
  for (uint32_t uSkip = m_Girders.GetActiveCount(); uSkip > XGirderGeomSet::kMaxGirders; --uSkip)
    u = m_Girders.Next(u);
  WS_DMGirderDesc aGirders[XGirderGeomSet::kMaxGirders];
  uint32_t uCount = 0;
  for (; u != kNil; u = m_Girders.Next(u)) aGirders[uCount++] = m_Girders[u].desc;
  m_pGirderGeomSet->SetGirders(aGirders, uCount);
}

// Writes the last ID, the number of submissions, and then each one's kind and record in list
// order. A girder preview has no submission and is therefore not saved.
bool WS_DestructionManager::SerialiseOutState(StreamWriter& writer) const {
  const uint32_t uCount = m_Submissions.GetActiveCount();
  WS_DMStateWriter out(writer);
  out.Scalar(&m_uLastID, 4);
  out.Scalar(&uCount, 4);
  uint32_t uWritten = 0;
  for (uint32_t u = m_Submissions.Head(); u != kNil; u = m_Submissions.Next(u)) {
    const WS_DMSubmission& node = m_Submissions[u];
    const uint32_t uKind = node.kind;
    out.Scalar(&uKind, 4);
    // Each record carries its node's submitted flag.
    if (uKind == WS_DMKind_Blast) {
      // Stamped on a copy, since saving must leave the pools untouched.
      WS_DMExplosionBlast b = m_Blasts[node.record];
      b.submitted = node.submitted;
      b.SerialiseOut(out);
    } else if (uKind == WS_DMKind_Omg) {
      WS_DMExplosionOMG s = m_LaserStrikes[node.record];
      s.submitted = node.submitted;
      s.SerialiseOut(out);
    } else if (uKind == WS_DMKind_Girder) {
      WS_DMGirder g = m_Girders[node.record];
      g.submitted = node.submitted;
      g.SerialiseOut(out);
    } else {
      Assert(__LINE__, "pSpecificExpl");
      return false;
    }
    ++uWritten;
  }
  if (uWritten != uCount) Assert(__LINE__, "uDebugCount == uExplosionCount");
  return out.Flush();
}

// Rebuilds the records from a snapshot and has the whole land carved again from clear.
bool WS_DestructionManager::SerialiseInState(StreamReader& reader) {
  // Read everything first: a stream that fails anywhere changes nothing.
  uint32_t uLastID = 0, uCount = 0;
  if (FAILED(reader.ReadScalar(&uLastID, 4)) || FAILED(reader.ReadScalar(&uCount, 4))) return false;
  // The total and the number of each kind are held to the pool sizes, so that the allocations
  // further down, made after the pools are emptied, all find room.
  if (uCount > kMaxSubmissions) return false;
  struct Entry {
    uint32_t kind;
    uint32_t index;
  };
  // The entries keep the order across kinds, as later damage may cut a girder placed before it.
  std::vector<Entry> entries;
  std::vector<WS_DMExplosionBlast> blasts;
  std::vector<WS_DMExplosionOMG> strikes;
  std::vector<WS_DMGirder> girders;
  for (uint32_t i = 0; i < uCount; ++i) {
    uint32_t uKind = 0;
    if (FAILED(reader.ReadScalar(&uKind, 4))) return false;
    if (uKind == WS_DMKind_Blast) {
      if (blasts.size() >= kMaxBlasts) return false;
      blasts.emplace_back();
      if (!blasts.back().SerialiseIn(reader)) return false;
      entries.push_back({uKind, static_cast<uint32_t>(blasts.size() - 1)});
    } else if (uKind == WS_DMKind_Omg) {
      if (strikes.size() >= kMaxLaserStrikes) return false;
      strikes.emplace_back();
      if (!strikes.back().SerialiseIn(reader)) return false;
      entries.push_back({uKind, static_cast<uint32_t>(strikes.size() - 1)});
    } else if (uKind == WS_DMKind_Girder) {
      if (girders.size() >= kMaxGirders) return false;
      girders.emplace_back();
      if (!girders.back().SerialiseIn(reader)) return false;
      entries.push_back({uKind, static_cast<uint32_t>(girders.size() - 1)});
    }
    // Any other kind carries nothing more: it is skipped.
  }
  if (!Initialise()) return false;
  // The old damage must leave the records and the target before the loaded entries are appended.
  // The dirty rectangle stays empty, so their hand-over extracts the whole land.
  ReleaseRecords();
  ClearDamageTarget();
  m_uLastID = uLastID;
  for (const Entry& e : entries) {
    uint32_t u = kNil;
    float fTime = 0.0f;
    // The saved flag only decides how soon the entry is ready. Its node starts as not submitted
    // either way, because the cleared target needs every shape again.
    uint8_t uSubmitted = 0;
    if (e.kind == WS_DMKind_Blast) {
      u = m_Blasts.Allocate();
      m_Blasts[u] = blasts[e.index];
      fTime = m_Blasts[u].time;
      uSubmitted = m_Blasts[u].submitted;
    } else if (e.kind == WS_DMKind_Omg) {
      u = m_LaserStrikes.Allocate();
      m_LaserStrikes[u] = strikes[e.index];
      fTime = m_LaserStrikes[u].time;
      uSubmitted = m_LaserStrikes[u].submitted;
    } else {
      u = m_Girders.Allocate();
      m_Girders[u] = girders[e.index];
      fTime = m_Girders[u].time;
      uSubmitted = m_Girders[u].submitted;
    }
    // Drawn before the snapshot: redrawn at once; waiting: drawn next.
    AppendSubmission(e.kind, fTime, u, uSubmitted ? 1 : 0);
  }
  return true;
}
