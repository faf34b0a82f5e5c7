/*
 * Builds a per-placement copy of a mesh's scene graph and drives its animation, selectors, colour,
 * textures and lights. Initialise makes a root group, clones what this instance will change, hangs
 * the copy below the root or a lighting group, and binds the animation objects to it. Animation
 * calls then go one of two ways on m_bUsesPaperClips: to the paper clip instance, or to the
 * scheduler and animation instance. Calls that start or pose a clip register the object with the
 * resource manager, whose updates advance m_fTime. Initialise must succeed before other calls are
 * useful, and ReleaseAll drops what it acquired.
 */
#include "qeb/xrm/XMeshInstance.h"

#include <cstring>
#include <set>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "qeb/xsanim/XAnimScheduler.h"
#include "qeb/xsanim/XPaperClipInstance.h"
#include "qeb/xsanim/XSAnimContainers.h"

namespace XMeshInstanceImpl {

// The XMFImpl list calls address a member by its byte offset in the object, so these two name the
// child list and the light list for the append and remove calls below.
uint32_t NodeChildrenOffset() { return QEB_FIELD_OFFSET(XInteriorNode, m_Children); }
uint32_t LightsOffset() { return QEB_FIELD_OFFSET(XLightScope, m_Lights); }

// Replaces a counted pointer. The new object is referenced before the old one is released, so
// passing the pointer already held cannot drop its last reference on the way. Passing null simply
// lets go.
template <class T>
void Hold(T*& rp, T* p) {
  if (p) p->AddRef();
  T* pOld = rp;
  rp = p;
  if (pOld) pOld->Release();
}

// A null pointer answers false, so callers can test a member or a lookup result without a check of
// their own. The cast is there because GetClass is called on a non-const object.
bool IsA(const XContainer* p, const QebClass& rClass) {
  return p && const_cast<XContainer*>(p)->GetClass()->IsKindOf(&rClass);
}

// Visits the object and, in order, what a scene graph holds below it:
// children of interior nodes and the geometry of shapes, each object once.
// A graph from a file may loop or share: every object is visited once and
// the walk goes no deeper than the scene actions do.
template <class F>
void WalkGraphFrom(XContainer* p, F& f, std::set<const XContainer*>& rSeen, uint32_t uDepth) {
  // The depth test stands before the insert, so an object refused for depth is not marked as seen
  // and can still be visited through a shorter path met later.
  if (!p || uDepth >= kQebActionMaxDepth || !rSeen.insert(p).second) return;
  // The callback's false means "do not go below this object"; it does not end the walk for
  // siblings.
  if (!f(p)) return;
  if (IsA(p, XInteriorNode::c_class)) {
    QebArray* pChildren = static_cast<XInteriorNode*>(p)->m_Children;
    const uint32_t uCount = pChildren ? pChildren->GetElementCount() : 0u;
    for (uint32_t i = 0; i < uCount; ++i) {
      // The array is read again on each pass through its items, and null slots are skipped, so a
      // child list may have holes.
      IXUnknown* pChild = static_cast<QebInterfaceArray*>(pChildren)->GetItems()[i];
      if (pChild) WalkGraphFrom(XContainerFromUnknown(pChild), f, rSeen, uDepth + 1);
    }
  } else if (IsA(p, XShape::c_class)) {
    WalkGraphFrom(static_cast<XShape*>(p)->m_pGeometry, f, rSeen, uDepth + 1);
  }
}

template <class F>
void WalkGraph(XContainer* p, F&& f) {
  // The set of visited objects lives for one walk, so separate walks do not affect each other.
  std::set<const XContainer*> seen;
  WalkGraphFrom(p, f, seen, 0);
}

}  // namespace XMeshInstanceImpl

using namespace XMeshInstanceImpl;

// Hands each shader of a shape under the root group to f, once each.
template <class F>
void XMeshInstance::WalkShaders(F&& f) const {
  // The walk already visits each shape once, but two shapes can point to one shader, so shaders
  // need a set of their own. With shapes A and B both on shader S, f gets S once.
  std::set<const XContainer*> shaders;
  WalkGraph(m_pRootGroup, [&](XContainer* p) {
    if (IsA(p, XShape::c_class)) {
      XContainer* pShader = static_cast<XShape*>(p)->m_pShader;
      if (pShader && shaders.insert(pShader).second) f(pShader);
    }
    return true;
  });
}

namespace XMeshInstanceImpl {

}  // namespace XMeshInstanceImpl

using namespace XMeshInstanceImpl;

XMeshInstance::XMeshInstance() { ++c_uConstructed; }

// The last reference must be gone before deletion. ReleaseAll may have run already from
// FreeToPool; it leaves null pointers and an empty list, so this second run has nothing left to
// release.
XMeshInstance::~XMeshInstance() {
  QEB_ASSERT(m_uRefs == 0);
  ReleaseAll();
  --c_uConstructed;
}

// Drops each reference this class took in Initialise and SetupAnimation and clears the pointer
// with it, which lets it run repeatedly and on a half-built instance. The root group and the
// descriptor are not touched here.
void XMeshInstance::ReleaseAll() {
  for (XGroup*& p : m_Selectors) p->Release();
  m_Selectors.clear();
  Hold(m_pLightingGroup, static_cast<XGroup*>(nullptr));
  Hold(m_pColorSet, static_cast<XConstColorSet*>(nullptr));
  if (m_pClipLibrary) {
    static_cast<IXAnimClipLibrary*>(m_pClipLibrary)->Release();
    m_pClipLibrary = nullptr;
  }
  Hold(m_pPaperClipLibrary, static_cast<XPaperClipLibrary*>(nullptr));
  Hold(m_pAnimScheduler, static_cast<IXAnimScheduler*>(nullptr));
  Hold(m_pAnimInstance, static_cast<IXAnimInstance*>(nullptr));
  Hold(m_pPaperClipInst, static_cast<XPaperClipInstance*>(nullptr));
}

// Gives null for a missing descriptor or one of another class, and the clip lookups turn that into
// a failure, a zero or an empty name.
XMeshDescriptor* XMeshInstance::GetMeshDescriptor() const {
  return (m_pDescriptor && m_pDescriptor->GetClass()->IsKindOf(&XMeshDescriptor::c_class))
             ? static_cast<XMeshDescriptor*>(m_pDescriptor)
             : nullptr;
}

// Callback for the clone action, asked about an object of the source graph. By its use here, 1
// asks for an own copy and 0 leaves the object shared with the mesh; joints get 3. The tests run
// in order, so an object that fits several gets the first answer. pData points to the state flags,
// which therefore must be complete before the clone starts.
uint32_t XMeshInstance::CloneDecision(XContainer* p, void* pData) {
  const uint16_t uState = *static_cast<const uint16_t*>(pData);
  if (IsA(p, XJointTransform::c_class)) return 3;
  // A selector's choice is the instance's own: sharing the core would switch
  // every instance of the mesh at once.
  if (IsA(p, XChildSelector::c_class)) return 1;
  if (IsA(p, XUniformFloat::c_class) || IsA(p, XUniformVector4f::c_class) ||
      IsA(p, XUniformDRMarker::c_class) || IsA(p, XTransform::c_class) || IsA(p, XPsLight::c_class) ||
      IsA(p, XSkinShape::c_class) || IsA(p, XSkin::c_class))
    return 1;
  // A bone keeps the transform its instance's pose gives it this frame.
  if (IsA(p, XBone::c_class)) return 1;
  // The remaining tests depend on the mesh. Sharing stays the answer unless a flag says this
  // instance will write to that kind of object, which keeps the copy small.
  if ((uState & kState_OwnColourSet) && IsA(p, XGeoSet::c_class)) return 1;
  if ((uState & (kState_AnimatedAlpha | kState_AnimatedColour)) && IsA(p, XConstColorSet::c_class)) return 1;
  if ((uState & kState_SkinControl) && IsA(p, XTextureMap::c_class)) return 1;
  if ((uState & kState_AnimatedPlacement) && IsA(p, XTextureGen::c_class)) return 1;
  return 0;
}

// Rebuilds the selector list from the graph below pRoot, holding a reference on each group. The
// position in walk order becomes the selector index used by the other selector calls, so indices
// must be looked up again after the graph changes.
void XMeshInstance::CollectSelectors(XContainer* pRoot) {
  for (XGroup* p : m_Selectors) p->Release();
  m_Selectors.clear();
  WalkGraph(pRoot, [this](XContainer* p) {
    if (IsA(p, XGroup::c_class)) {
      auto* pGroup = static_cast<XGroup*>(p);
      // Groups whose name begins with '$' are left out of the indexed list. An empty name passes,
      // since its first character is the terminator.
      if (IsA(pGroup->m_pCore, XChildSelector::c_class) && pGroup->m_Name.c_str()[0] != '$') {
        pGroup->AddRef();
        m_Selectors.push_back(pGroup);
      }
    }
    return true;
  });
}

// Prepares a new or pooled object for one mesh. The steps depend on each other: flags before the
// clone, the clone before the selectors and the holder, and the holder before the animation
// binding. A null or non-mesh descriptor, or a root group that cannot be built, gives E_FAIL; a
// graph that cannot be cloned does not, and leaves the instance without a copy.
HRESULT XMeshInstance::Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                                  bool bRealtime) {
  XGraphBasedInstance::Initialise(pDescriptor, pszLayerNames, bRealtime);
  // Plain assignment, not OR: flags left from an earlier use, such as the registered bit, must not
  // carry over.
  m_uStateFlags = kState_Updatable;
  m_bUsesPaperClips = 0;
  QEB_ASSERT(pDescriptor != 0);
  if (!pDescriptor) return E_FAIL;
  QEB_ASSERT(pDescriptor->GetType() == kRDT_Mesh);
  QEB_ASSERT(pDescriptor->IsLoaded());
  if (!pDescriptor->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) return E_FAIL;
  auto* pMesh = static_cast<XMeshDescriptor*>(pDescriptor);
  // Drops what an earlier use of the object still holds before the members are filled again.
  ReleaseAll();

  // 1. The root group and its transform.
  const XString strName = XString("Instance-M-") + pMesh->GetId();
  if (!BuildRootGroup(strName.c_str(), (pMesh->m_Flags & kMeshFlag_FaceView) != 0)) return E_FAIL;
  SetDescriptor(pMesh);
  XNode* pSource = pMesh->GetGraphRootNode();

  // 2. Animation data and what the instance copies.
  if (pSource) CollectSelectors(pSource);
  if (XAnimClipLibrary* pLibrary = pMesh->FindGraphObject()) {
    static_cast<IXAnimClipLibrary*>(pLibrary)->AddRef();
    m_pClipLibrary = pLibrary;
  }
  Hold(m_pPaperClipLibrary, pMesh->GetPaperClipLibrary());
  // A paper clip library counts only once its status is complete; otherwise the instance stays on
  // the skeletal path.
  if (m_pPaperClipLibrary && m_pPaperClipLibrary->m_Status == kPaperLib_Complete) {
    // The flip-book instance hangs its own drawing into the root group.
    if (IXUnknown* p = XPaperClipInstance::c_class.CreateInstance()) {
      p->AddRef();
      m_pPaperClipInst = static_cast<XPaperClipInstance*>(static_cast<IXPaperClipInstance*>(p));
      m_pPaperClipInst->Initialise(m_pPaperClipLibrary, m_pRootGroup);
    }
    // Set even if the paper clip instance could not be created. The mode then stays paper and the
    // readiness tests answer false, instead of calls falling through to the skeletal path.
    m_bUsesPaperClips = 1;
  }
  // Mesh properties become instance state bits here. CloneDecision reads these bits, so a bit set
  // after the clone would leave the matching objects shared with the mesh.
  if (pMesh->m_Flags & kMeshFlag_OwnColourSet) m_uStateFlags |= kState_OwnColourSet;
  if (pMesh->m_Flags & kMeshFlag_SkinControl) m_uStateFlags |= kState_SkinControl;
  if (pMesh->m_Flags & kMeshFlag_Lighting) m_uStateFlags |= kState_Lighting;
  if (pMesh->GetAnimatedAlpha()) m_uStateFlags |= kState_AnimatedAlpha;
  if (pMesh->GetAnimatedColor()) m_uStateFlags |= kState_AnimatedColour;
  if (pMesh->GetAnimatedPlacement()) m_uStateFlags |= kState_AnimatedPlacement;

  // 3. The copy: only what this instance changes is copied.
  XContainer* pCopy = nullptr;
  if (pSource) {
    IXUnknown* pUnknown = XConservativeCloneAction::c_class.CreateInstance();
    if (pUnknown) {
      pUnknown->AddRef();
      auto* pClone = static_cast<XConservativeCloneAction*>(static_cast<IXAction*>(pUnknown));
      pClone->SetMode(1);
      // The callback gets a pointer to this local, which outlives the Apply call that uses it.
      uint16_t uState = m_uStateFlags;
      pClone->SetCloneCallback(&XMeshInstance::CloneDecision, &uState);
      // A result that is not a node is treated as no copy, because it has to be hung into a child
      // list. The result gets its own reference before the action that produced it is released.
      if (pClone->Apply(pSource) >= 0 && IsA(pClone->GetResult(), XNode::c_class)) {
        pCopy = pClone->GetResult();
        pCopy->AddRef();
      }
      pUnknown->Release();
    }
  }
  // One colour object is put into each geometry set of the copy, so SetColour has a single place
  // to write. This does not touch the mesh, because the same flag made CloneDecision copy the
  // geometry sets. m_pColorSet keeps the creation reference and each geometry set takes another
  // through Hold.
  if (pCopy && (m_uStateFlags & kState_OwnColourSet)) {
    XConstColorSet* pColours = XSNewContainer<XConstColorSet>();
    m_pColorSet = pColours;
    if (pColours) {
      WalkGraph(pCopy, [pColours](XContainer* p) {
        if (IsA(p, XGeoSet::c_class)) {
          auto* pGeometry = static_cast<XGeoSet*>(p);
          // The base-typed pointer is needed for template deduction: Hold wants both arguments to
          // have the same T, and the member is an XColorSet pointer.
          XColorSet* pColourSet = pColours;
          Hold(pGeometry->m_pColorSet, pColourSet);
          pGeometry->SetObjectFlags(static_cast<uint8_t>(pGeometry->GetObjectFlags() & ~0x01u));
        }
        return true;
      });
    }
  }
  // The selectors are the copy's own groups; a graph that could not be
  // copied (a bad file) leaves the instance with none.
  if (!pCopy) {
    for (XGroup* p : m_Selectors) p->Release();
    m_Selectors.clear();
  } else if (!m_Selectors.empty()) {
    CollectSelectors(pCopy);
  }
  m_uStateFlags |= kState_Built;

  // 4. The copy hangs under the root, or under a lighting group whose core
  // is the instance's light scope.
  if (pCopy) {
    XInteriorNode* pHolder = m_pRootGroup;
    if (m_uStateFlags & kState_Lighting) {
      m_pLightingGroup = XSNewContainer<XGroup>();
      XLightScope* pScope = XSNewContainer<XLightScope>();
      // Without both objects the copy hangs directly under the root group, so the mesh is still
      // drawn.
      if (m_pLightingGroup && pScope) {
        m_pLightingGroup->m_pCore = pScope;  // the group keeps the creation reference
        // Ownership has passed to the group. Clearing the local keeps the release below for the
        // case where the scope found no owner.
        pScope = nullptr;
        XMFImpl::AppendInterface(m_pRootGroup, NodeChildrenOffset(),
                                 static_cast<IXSerializable*>(static_cast<XContainer*>(m_pLightingGroup)));
        pHolder = m_pLightingGroup;
      }
      if (pScope) pScope->Release();
    }
    // The child list now keeps the copy, so the reference taken after the clone can be given back.
    XMFImpl::AppendInterface(pHolder, NodeChildrenOffset(), static_cast<IXSerializable*>(pCopy));
    pCopy->Release();
  }

  // Must follow the append above: the binding target is found as the first child of the holder,
  // which does not exist earlier.
  SetupAnimation();
  AttachRecordedLayers();
  SetVisibleBit(true);
  m_pOwner = nullptr;
  m_bTransformInSync = 1;
  m_fTime = 0.0f;
  ++c_uInitialised;
  return 0;
}

// Creates the animation instance and scheduler if they are missing and binds the clips to the
// current graph. It can be called again after the graph or the library has changed; existing
// objects are then reused. Without a clip library it returns 1, which is not negative and so
// counts as success.
HRESULT XMeshInstance::SetupAnimation() {
  if (!m_pClipLibrary) return 1;
  bool bNewScheduler = false;
  if (!m_pAnimInstance) {
    if (IXUnknown* p = XAnimInstance::c_class.CreateInstance()) {
      p->AddRef();
      m_pAnimInstance = static_cast<XAnimInstance*>(static_cast<IXAnimInstance*>(p));
    }
  }
  if (!m_pAnimScheduler) {
    if (IXUnknown* p = XAnimScheduler::c_class.CreateInstance()) {
      p->AddRef();
      m_pAnimScheduler = static_cast<XAnimScheduler*>(static_cast<IXAnimScheduler*>(p));
      bNewScheduler = true;
    }
  }
  if (!m_pAnimInstance || !m_pAnimScheduler) return E_FAIL;
  HRESULT hRes = m_pAnimInstance->SetClipLibrary(m_pClipLibrary);
  QEB_ASSERT(((HRESULT)(hRes) >= 0));
  hRes = m_pAnimInstance->Bind(GetAnimatedNode());
  QEB_ASSERT(((HRESULT)(hRes) >= 0));
  // The scheduler needs to be told its animation instance once. On a later call both objects are
  // the same as before and this link still stands.
  if (bNewScheduler) {
    hRes = m_pAnimScheduler->SetInstance(m_pAnimInstance);
    QEB_ASSERT(((HRESULT)(hRes) >= 0));
  }
  return hRes;
}

// Quiet test for the current mode, for callers that may ask about a mesh without animation.
// PaperReady and SkeletalReady(true) ask the same but assert on each missing part.
bool XMeshInstance::IsAnimationReady() const {
  if (m_bUsesPaperClips) return m_pPaperClipLibrary && m_pPaperClipInst;
  return m_pClipLibrary && m_pAnimInstance && m_pAnimScheduler;
}

bool XMeshInstance::PaperReady() const {
  QEB_ASSERT(m_pPaperClipLibrary != 0);
  QEB_ASSERT(m_pPaperClipInst != 0);
  return m_pPaperClipLibrary && m_pPaperClipInst;
}

bool XMeshInstance::SkeletalReady(bool bReport) const {
  if (!bReport) return m_pClipLibrary && m_pAnimInstance && m_pAnimScheduler;
  QEB_ASSERT(m_pClipLibrary != 0);
  QEB_ASSERT(m_pAnimInstance != 0);
  QEB_ASSERT(m_pAnimScheduler != 0);
  return m_pClipLibrary && m_pAnimInstance && m_pAnimScheduler;
}

// Guards the calls that take a clip index on the skeletal path. With 3 clips, 0 to 2 pass and 3 is
// reported and refused.
bool XMeshInstance::SkeletalClip(uint32_t uAnimIndex) const {
  if (!SkeletalReady(true)) return false;
  if (uAnimIndex >= m_pClipLibrary->GetLibraryInfo()->m_nClipCount) {
    QebAssertFailed(__FILE__, __LINE__, "uAnimIndex < m_pClipLibrary->GetLibraryInfo()->m_nClipCount");
    return false;
  }
  return true;
}

// Asks the manager for updates if the instance allows them and has none yet. Having nothing to do
// returns 0, so a non-updatable instance is no error. The registered bit is set only after the
// manager accepted, so a failed attempt is tried again by the next animation call.
HRESULT XMeshInstance::RegisterIfIdle() {
  if (!(m_uStateFlags & kState_Updatable) || (m_uStateFlags & kState_Registered)) return 0;
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  const HRESULT hr = pGrm ? pGrm->RegisterForUpdate(this) : E_FAIL;
  if (hr >= 0) m_uStateFlags = static_cast<uint16_t>(m_uStateFlags | kState_Registered);
  return hr;
}

// Advances the instance by fStep and applies the result. A frozen instance keeps its time, but its
// children's transforms are still refreshed, so attached objects stay in place. In paper mode the
// call ends early and leaves the registration as it is.
HRESULT XMeshInstance::Update(float fStep) {
  const bool bFrozen = IsFrozen();
  if (!bFrozen) m_fTime += fStep;
  if (m_bUsesPaperClips) {
    if (m_pPaperClipInst) m_pPaperClipInst->Update(m_fTime);
    return 0;
  }
  if (!SkeletalReady(true)) return 0;
  m_pAnimScheduler->SetTime(m_fTime);
  if (!bFrozen) m_pAnimScheduler->Update();
  // Runs after the scheduler so that children follow this frame's pose, not the last one.
  for (uint32_t i = 0; i < GetNumChildren(); ++i) UpdateChildTransform(i);
  float fToEnd = 0.0f;
  // Nothing is left to play once the time to the end is exactly zero, so the instance takes itself
  // off the update list. At 0.25 left it stays registered; at 0.0 it leaves, and the next play,
  // weight or schedule call can register it again through RegisterIfIdle.
  if (m_pAnimScheduler->GetTimeToEnd(&fToEnd) && fToEnd == 0.0f) {
    XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
    if ((m_uStateFlags & kState_Updatable) && (m_uStateFlags & kState_Registered) && pGrm)
      pGrm->UnregisterForUpdate(this);
    m_uStateFlags = static_cast<uint16_t>(m_uStateFlags & ~kState_Registered);
  }
  return 0;
}

// Answers 0 in paper mode, which has no weights, and for a clip without a state.
float XMeshInstance::GetAnimationWeight(uint32_t uAnimIndex) const {
  if (m_bUsesPaperClips || !SkeletalReady(true)) return 0.0f;
  const AnimClipState* pState = m_pAnimInstance->GetClipState(uAnimIndex);
  return pState ? pState->fWeight : 0.0f;
}

// Sets a clip to a fixed pose by hand, bypassing the scheduler, so no handle results. In paper
// mode fWeight has no effect, because one clip is shown at a time.
HRESULT XMeshInstance::PlayAnimation(uint32_t uAnimIndex, float fTime, float fWeight) {
  if (m_bUsesPaperClips) {
    if (!PaperReady()) return E_FAIL;
    // A pose at a fixed time: the clip does not advance.
    m_pPaperClipInst->Play(uAnimIndex, false);
    m_pPaperClipInst->SetAdvancing(false);
    m_pPaperClipInst->SetTime(fTime);
    RegisterIfIdle();
    return 0;
  }
  if (!SkeletalClip(uAnimIndex)) return E_FAIL;
  // A pose at a fixed clip time: the clip's time does not follow the
  // instance time.
  m_pAnimInstance->SetClipTime(uAnimIndex, fTime, 0.0f);
  m_pAnimInstance->SetClipWeight(uAnimIndex, fWeight);
  RegisterIfIdle();
  return 0;
}

// The name is turned into an index by the mesh descriptor, and the index version does the checks
// and the work. The other calls by name follow the same pattern.
HRESULT XMeshInstance::PlayAnimation(const char* pszName, float fTime, float fWeight) {
  uint32_t uIndex = 0;
  if (FindAnimation(pszName, &uIndex) < 0) return E_FAIL;
  return PlayAnimation(uIndex, fTime, fWeight);
}

HRESULT XMeshInstance::SetAnimationWeight(uint32_t uAnimIndex, float fWeight) {
  // Paper clips are not blended, so the weight is dropped and the call succeeds; the instance is
  // still registered for updates.
  if (m_bUsesPaperClips) {
    RegisterIfIdle();
    return 0;
  }
  if (!SkeletalClip(uAnimIndex)) return E_FAIL;
  m_pAnimInstance->SetClipWeight(uAnimIndex, fWeight);
  RegisterIfIdle();
  return 0;
}

HRESULT XMeshInstance::SetAnimationWeight(const char* pszName, float fWeight) {
  uint32_t uIndex = 0;
  if (FindAnimation(pszName, &uIndex) < 0) return E_FAIL;
  return SetAnimationWeight(uIndex, fWeight);
}

// Starts a clip and hands back a handle for the stop, loop and query calls. fTimeScale stretches
// duration, so its inverse is the speed: 2.0 plays at speed 0.5. It must not be zero. The paper
// path starts at time 0 and uses neither the start time, the transition time nor the manual weight
// option.
HRESULT XMeshInstance::ScheduleAnimation(uint32_t uAnimIndex, int32_t* piHandle, float fTimeScale,
                                         float fStartTime, float fTransitionTime, bool bLoop,
                                         bool bManualWeight) {
  // Written before the first check so that every failure return leaves the caller with -1, the
  // value for "no animation".
  if (piHandle) *piHandle = -1;
  int32_t iHandle = -1;
  if (m_bUsesPaperClips) {
    if (!PaperReady()) return E_FAIL;
    m_pPaperClipInst->Play(uAnimIndex, bLoop);
    m_pPaperClipInst->SetTime(0.0f);
    m_pPaperClipInst->SetSpeed(1.0f / fTimeScale);
    iHandle = static_cast<int32_t>(uAnimIndex);  // one clip at a time: the clip is the handle
  } else {
    if (!SkeletalClip(uAnimIndex)) return E_FAIL;
    iHandle = m_pAnimScheduler->Play(uAnimIndex, bLoop, false, fStartTime, 1.0f / fTimeScale, fTransitionTime,
                                     bManualWeight);
  }
  if (piHandle) *piHandle = iHandle;
  if (iHandle == -1) return E_FAIL;
  // An instance that was idle has no pose for the new clip yet. It is registered and updated once
  // with a step of 0, which applies the clip now without moving m_fTime. One already registered
  // gets this from its next regular update.
  if (!(m_uStateFlags & kState_Registered) && (m_uStateFlags & kState_Updatable)) {
    if (RegisterIfIdle() < 0) {
      QebAssertFailed(__FILE__, __LINE__, "false");
      return E_FAIL;
    }
    Update(0.0f);
  }
  return 0;
}

HRESULT XMeshInstance::ScheduleAnimation(const char* pszName, int32_t* piHandle, float fTimeScale,
                                         float fStartTime, float fTransitionTime, bool bLoop,
                                         bool bManualWeight) {
  uint32_t uIndex = 0;
  // The quiet readiness test comes first, so asking a mesh without animation fails without an
  // assertion.
  if (!IsAnimationReady() || FindAnimation(pszName, &uIndex) < 0) {
    if (piHandle) *piHandle = -1;
    return E_FAIL;
  }
  return ScheduleAnimation(uIndex, piHandle, fTimeScale, fStartTime, fTransitionTime, bLoop, bManualWeight);
}

// Paper mode ignores the handle, since there is one clip to stop. Having nothing to stop is also
// success.
HRESULT XMeshInstance::StopAnimation(int32_t iHandle) {
  if (m_bUsesPaperClips) {
    if (m_pPaperClipInst) m_pPaperClipInst->Stop();
  } else if (m_pAnimScheduler) {
    m_pAnimScheduler->Stop(iHandle);
  }
  return 0;
}

// True when there is nothing that could still run. In paper mode this is the exact opposite of
// IsAnimationPlaying; on the skeletal path one asks whether the handle is scheduled and the other
// whether it is playing, so neither should be used as the negation of the other.
bool XMeshInstance::IsAnimationFinished(int32_t iHandle) const {
  if (m_bUsesPaperClips) return !m_pPaperClipInst || !m_pPaperClipInst->GetPlaying();
  return !m_pAnimScheduler || !m_pAnimScheduler->IsScheduled(iHandle);
}

bool XMeshInstance::IsAnimationPlaying(int32_t iHandle) const {
  if (m_bUsesPaperClips) return m_pPaperClipInst && m_pPaperClipInst->GetPlaying();
  return m_pAnimScheduler && m_pAnimScheduler->IsPlaying(iHandle);
}

HRESULT XMeshInstance::SetAnimationLooping(int32_t iHandle, bool bLoop) {
  if (m_bUsesPaperClips) {
    if (!PaperReady()) return E_FAIL;
    m_pPaperClipInst->SetLooping(bLoop);
    return 0;
  }
  if (!SkeletalReady(true)) return E_FAIL;
  return m_pAnimScheduler->SetLooping(iHandle, bLoop) ? 0 : E_FAIL;
}

// Reads the end time from the scheduler's entry for the handle. An unknown handle or a null pfTime
// gives E_FAIL and writes nothing.
HRESULT XMeshInstance::GetAnimationEndTime(int32_t iHandle, float* pfTime) const {
  QEB_ASSERT(m_pAnimScheduler);
  const ScheduledAnim* p = m_pAnimScheduler ? m_pAnimScheduler->FindAnim(iHandle) : nullptr;
  if (!p || !pfTime) return E_FAIL;
  *pfTime = p->fEndTime;
  return 0;
}

// Sets clip after clip to time 0 with weight 0. This goes through PlayAnimation, so it can also
// register the instance for updates.
HRESULT XMeshInstance::ResetAnimations() {
  const uint32_t uCount = GetAnimationCount();
  for (uint32_t i = 0; i < uCount; ++i) PlayAnimation(i, 0.0f, 0.0f);
  return 0;
}

// A debugging check: the range is only asserted, and the return value is 0 either way. The
// comparison adds 0 or 1, so weights of 0.0, 0.4 and 1.0 count as two playing clips.
HRESULT XMeshInstance::CheckPlayingCount(uint32_t uMin, uint32_t uMax) const {
  uint32_t uNumPlaying = 0;
  const uint32_t uCount = GetAnimationCount();
  for (uint32_t i = 0; i < uCount; ++i) uNumPlaying += GetAnimationWeight(i) > 0.0f;
  QEB_ASSERT(uNumPlaying >= uMin && uNumPlaying <= uMax);
  return 0;
}

// Gives the clip index, or -1 when the instance is not in paper mode or the name is unknown.
int32_t XMeshInstance::FindPaperClip(const char* pszName) const {
  uint32_t uIndex = 0;
  if (!m_bUsesPaperClips || !m_pPaperClipInst || FindAnimation(pszName, &uIndex) < 0) return -1;
  return static_cast<int32_t>(uIndex);
}

HRESULT XMeshInstance::GetPaperNodeTransform(int32_t iNode, XMatrix43f* pOut) const {
  if (!m_bUsesPaperClips || !m_pPaperClipInst) return E_FAIL;
  return m_pPaperClipInst->GetNodeTransform(iNode, pOut);
}

// Shader and texture calls reach the drawing of the paper clip instance, so an ordinary mesh gets
// a message and a failure. SetSkin is the counterpart for the shaders in the instance's graph.
HRESULT XMeshInstance::SetPaperShader(XContainer* pShader) {
  if (!m_bUsesPaperClips || !m_pPaperClipInst) {
    QebPrintf("Trying to change shader on a non-paper animation mesh instance\n");
    return E_FAIL;
  }
  return m_pPaperClipInst->SetShader(pShader);
}

HRESULT XMeshInstance::SetPaperTexture(XImage* pTexture) {
  if (!m_bUsesPaperClips || !m_pPaperClipInst) {
    QebPrintf("Trying to change texture on a non-paper animation mesh instance\n");
    return E_FAIL;
  }
  return m_pPaperClipInst->SetTexture(pTexture);
}

XImage* XMeshInstance::GetPaperTexture() const {
  if (!m_bUsesPaperClips || !m_pPaperClipInst) {
    QebPrintf("Trying to change texture on a non-paper animation mesh instance\n");
    return nullptr;
  }
  return m_pPaperClipInst->GetTexture();
}

// Evaluates the pose from the current clip times and weights without moving time or running the
// scheduler, then lets the children follow. Useful after clips were posed by hand.
HRESULT XMeshInstance::ApplyAnimation() {
  if (m_bUsesPaperClips) return 0;
  if (!SkeletalReady(true)) return E_FAIL;
  const HRESULT hr = m_pAnimInstance->Evaluate();
  for (uint32_t i = 0; i < GetNumChildren(); ++i) UpdateChildTransform(i);
  return hr;
}

uint8_t XMeshInstance::GetSectionId() const {
  QEB_ASSERT(m_pDescriptor != 0);
  return m_pDescriptor ? m_pDescriptor->GetSectionId() : 0;
}

// -- Clips -------------------------------------------------------------------------------------------

HRESULT XMeshInstance::FindAnimation(const char* pszName, uint32_t* puIndex) const {
  const XMeshDescriptor* pMesh = GetMeshDescriptor();
  return pMesh ? pMesh->FindAnimation(pszName, puIndex) : E_FAIL;
}

uint32_t XMeshInstance::GetAnimationCount() const {
  const XMeshDescriptor* pMesh = GetMeshDescriptor();
  return pMesh ? pMesh->GetAnimationCount() : 0u;
}

XString XMeshInstance::GetAnimationName(uint32_t uAnimIndex) const {
  XString strName;
  if (const XMeshDescriptor* pMesh = GetMeshDescriptor()) pMesh->GetAnimationName(uAnimIndex, &strName);
  return strName;
}

// A length that the descriptor does not fill in stays 0, as its result code is not looked at.
// Paper mode checks the index here first.
float XMeshInstance::GetAnimationLength(uint32_t uAnimIndex) const {
  const XMeshDescriptor* pMesh = GetMeshDescriptor();
  if (!pMesh || (m_bUsesPaperClips && uAnimIndex >= GetAnimationCount())) return 0.0f;
  float fLength = 0.0f;
  pMesh->GetAnimationLength(uAnimIndex, &fLength);
  return fLength;
}

float XMeshInstance::GetAnimationLength(const char* pszName) const {
  uint32_t uIndex = 0;
  if (FindAnimation(pszName, &uIndex) < 0) {
    QebAssertFailed(__FILE__, __LINE__, "false");
    return 0.0f;
  }
  return GetAnimationLength(uIndex);
}

bool XMeshInstance::IsAnimationStill(uint32_t uAnimIndex) const {
  if (m_bUsesPaperClips || !m_pClipLibrary) return false;
  return m_pClipLibrary->IsClipStill(uAnimIndex);
}

// In paper mode the length is divided by the time of one frame: 2.0 at 0.5 per frame gives 4.0.
// The result is not rounded, and a frame time of 0 gives 0 instead of a division. On the skeletal
// path the clip length is returned unchanged.
float XMeshInstance::GetAnimationFrameCount(uint32_t uAnimIndex) const {
  if (uAnimIndex >= GetAnimationCount()) {
    if (m_bUsesPaperClips) QebAssertFailed(__FILE__, __LINE__, "uAnimIndex < NumClips");
    return 0.0f;
  }
  const float fLength = GetAnimationLength(uAnimIndex);
  if (!m_bUsesPaperClips) return fLength;
  const float fFrame = m_pPaperClipLibrary->m_FrameTimeLength;
  return fFrame > 0.0f ? fLength / fFrame : 0.0f;
}

// The frozen state is kept as a flag on the root group, not in m_uStateFlags. Without a root group
// nothing is recorded and IsFrozen answers false, though the call still returns 0.
HRESULT XMeshInstance::FreezeAnimation() {
  if (m_pRootGroup) m_pRootGroup->SetObjectFlag(XGroup::kObjectFlagFrozen, true);
  return 0;
}

HRESULT XMeshInstance::UnfreezeAnimation() {
  if (m_pRootGroup) m_pRootGroup->SetObjectFlag(XGroup::kObjectFlagFrozen, false);
  return 0;
}

bool XMeshInstance::IsFrozen() const {
  return m_pRootGroup && m_pRootGroup->HasObjectFlag(XGroup::kObjectFlagFrozen);
}

void XMeshInstance::SetUpdatable(bool bUpdatable) {
  // Must be called while unregistered. Update calls UnregisterForUpdate only if both bits are set,
  // so clearing this one on a registered instance would make it forget its registration without
  // telling the manager.
  QEB_ASSERT((m_uStateFlags & kState_Registered) == 0);
  m_uStateFlags = static_cast<uint16_t>(bUpdatable ? (m_uStateFlags | kState_Updatable)
                                                   : (m_uStateFlags & ~kState_Updatable));
}

// -- Selectors ------------------------------------------------------------------------------------

uint32_t XMeshInstance::GetSelectorChildCount(uint32_t uSelectorIndex) const {
  if (uSelectorIndex >= GetSelectorCount()) {
    QebAssertFailed(__FILE__, __LINE__, "uSelectorIndex < GetSelectorCount()");
    return 0;
  }
  QebArray* p = m_Selectors[uSelectorIndex]->m_Children;
  return p ? p->GetElementCount() : 0u;
}

const char* XMeshInstance::GetSelectorName(uint32_t uSelectorIndex) const {
  if (uSelectorIndex >= GetSelectorCount()) {
    QebAssertFailed(__FILE__, __LINE__, "uSelectorIndex < GetSelectorCount()");
    return "";
  }
  return m_Selectors[uSelectorIndex]->m_Name.c_str();
}

// Switches one selector of this instance; other instances keep their choice because the core was
// cloned. uChild is stored as given, without comparing it to GetSelectorChildCount. Returns the
// group, or null for a bad index.
XGroup* XMeshInstance::SetSelectorChild(uint32_t uSelectorIndex, uint32_t uChild) {
  if (uSelectorIndex >= GetSelectorCount()) {
    QebAssertFailed(__FILE__, __LINE__, "uSelectorIndex < GetSelectorCount()");
    return nullptr;
  }
  XGroup* pGroup = m_Selectors[uSelectorIndex];
  // The cast holds because CollectSelectors admits a group only if its core is an XChildSelector.
  auto* pSelector = static_cast<XChildSelector*>(pGroup->m_pCore);
  pSelector->m_SelectedChild = uChild;
  pSelector->SetChanged();
  return pGroup;
}

// Looks the group up by node name instead of index, so it is not limited to m_Selectors and can
// also answer for groups with a '$' name.
HRESULT XMeshInstance::GetSelectedChild(const char* pszNodeName, int32_t* piChild) {
  if (!pszNodeName || !piChild) return E_FAIL;
  XNode* pNode = FindNode(pszNodeName);
  if (!IsA(pNode, XGroup::c_class)) return E_FAIL;
  XCore* pCore = static_cast<XGroup*>(pNode)->m_pCore;
  if (!IsA(pCore, XChildSelector::c_class)) return E_FAIL;
  *piChild = static_cast<int32_t>(static_cast<XChildSelector*>(pCore)->m_SelectedChild);
  return 0;
}

// Finds a node's matrix by hanging a temporary proxy at it and asking the scene for the proxy's
// transform, with this instance's root group naming the place. Only interior nodes qualify, since
// the proxy needs a node that can hold it.
HRESULT XMeshInstance::GetNodeWorldMatrix(const char* pszNodeName, XMatrix43f& rOut) {
  if (!pszNodeName) return E_FAIL;
  XNode* pNode = FindNode(pszNodeName);
  if (!IsA(pNode, XInteriorNode::c_class)) return E_FAIL;
  auto* pPoint = static_cast<XInteriorNode*>(pNode);
  XScene* pScene = nullptr;
  XProxy* pProxy = nullptr;
  if (HangProxy(pPoint, &pScene, &pProxy) < 0) return E_FAIL;
  const XMatrix43f* pMatrix = nullptr;
  if (pScene->GetProxyTransform(pProxy, static_cast<XContainer*>(m_pRootGroup), &pMatrix) >= 0 && pMatrix)
    rOut = *pMatrix;
  const HRESULT hr = UnhangProxy(pPoint, pProxy);
  static_cast<IXScene*>(pScene)->Release();
  pProxy->Release();
  return hr;
}

// -- Colour and transform ----------------------------------------------------------------------------

HRESULT XMeshInstance::SetColour(float fRed, float fGreen, float fBlue, float fAlpha) {
  // The colour object exists only for meshes flagged to have their own colour set, and only if the
  // graph could be copied.
  if (!m_pColorSet) {
    QebAssertFailed(__FILE__, __LINE__, "m_pColorSet");
    return E_FAIL;
  }
  m_pColorSet->m_Color = XColor4f{fRed, fGreen, fBlue, fAlpha};
  // The scene objects work with a changed mark, so a value written directly into a member has to
  // be followed by this call.
  m_pColorSet->SetChanged();
  return 0;
}

HRESULT XMeshInstance::SetSkin(const char* pszBitmapName) {
  if (!(m_uStateFlags & kState_SkinControl)) QebAssertFailed(__FILE__, __LINE__, "m_bSkinControl");
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XBaseResourceDescriptor* pDescriptor = pGrm && pszBitmapName ? pGrm->FindDescriptor(pszBitmapName) : nullptr;
  if (!pDescriptor) return E_FAIL;
  // Both the type and the class are checked, as the cast to a bitmap descriptor below relies on
  // them.
  const bool bBitmap = pDescriptor->GetType() == kRDT_Bitmap &&
                       pDescriptor->GetClass()->IsKindOf(&XBitmapDescriptor::c_class);
  QEB_ASSERT(bBitmap);
  if (!bBitmap) return E_FAIL;
  XOglTextureMap* pMap = static_cast<XBitmapDescriptor*>(pDescriptor)->GetImage();
  if (!pMap) return E_FAIL;
  WalkShaders([pMap](XContainer* pShader) {
    if (!IsA(pShader, XSimpleShader::c_class)) return;
    auto* pSimple = static_cast<XSimpleShader*>(pShader);
    IXSerializable* pStage = static_cast<IXSerializable*>(static_cast<XContainer*>(pMap));
    // The skin takes the place of stage 0 and leaves further stages alone. A shader with no stages
    // gets it as its first one.
    if (pSimple->m_TextureStages && pSimple->m_TextureStages->GetElementCount() > 0)
      XMFImpl::SetInterface(pSimple, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages), pStage, 0);
    else
      XMFImpl::AppendInterface(pSimple, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages), pStage);
  });
  return 0;
}

// Writes a named float into every shader instance that has it. Returns 0 even if no shader knows
// the name, so success does not prove that something changed.
HRESULT XMeshInstance::SetShaderFloat(const char* pszUniformName, float fValue) {
  if (!pszUniformName) return E_FAIL;
  WalkShaders([pszUniformName, fValue](XContainer* pShader) {
    if (!IsA(pShader, XSlShaderInstance::c_class)) return;
    QebArray* pList = static_cast<XSlShaderInstance*>(pShader)->m_Attributes;
    const uint32_t uCount = pList ? pList->GetElementCount() : 0u;
    for (uint32_t i = 0; i < uCount; ++i) {
      XContainer* p = XSListEntry(pList, i);
      if (!IsA(p, XNamedAttribute::c_class)) continue;
      auto* pUniform = static_cast<XNamedAttribute*>(p);
      if (std::strcmp(pUniform->m_Name.c_str(), pszUniformName) != 0) continue;
      // The search in this shader ends at the first entry with the name, whatever its type; an
      // entry that holds something other than a float is left as it is.
      if (IsA(pUniform->m_pData, XDataFloat::c_class)) {
        static_cast<XDataFloat*>(pUniform->m_pData)->m_Value = fValue;
        pUniform->m_pData->SetChanged();
        pUniform->m_DataModified = 1;
      }
      break;
    }
  });
  return 0;
}

HRESULT XMeshInstance::SetRotationOrder(int32_t eOrder) {
  if (XTransform* p = GetRootTransform()) p->SetRotateOrder(eOrder);
  return 0;
}

// Hands out the root transform for direct changes. The instance is marked out of sync first, and
// the changed mark is cleared so that a mark found later stems from the caller's edit. Returns
// null if there is no transform.
XTransform* XMeshInstance::GetTransformForEdit() {
  m_bTransformInSync = 0;
  XTransform* p = GetRootTransform();
  if (p) p->ClearChanged();
  return p;
}

// -- Lighting --------------------------------------------------------------------------------------------

HRESULT XMeshInstance::HasLighting() const { return (m_uStateFlags & kState_Lighting) ? 0 : E_FAIL; }

HRESULT XMeshInstance::AddLight(XContainer* pLight) {
  if (!m_pLightingGroup || !pLight) {
    QebAssertFailed(__FILE__, __LINE__, "kMeshFlagsLighting must be set in bundler");
    return E_FAIL;
  }
  XMFImpl::AppendInterface(m_pLightingGroup->m_pCore, LightsOffset(), static_cast<IXSerializable*>(pLight));
  return 0;
}

// Looks the light up by name and returns the same pointer that was added. An unknown name gives
// null quietly, while a mesh without a lighting group is reported.
XDirectionalLight* XMeshInstance::AddLightByName(const char* pszName) {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XDirectionalLight* pLight = pGrm ? pGrm->FindDirectionalLight(pszName) : nullptr;
  if (!pLight) return nullptr;
  if (!m_pLightingGroup) {
    QebAssertFailed(__FILE__, __LINE__, "GetMeshDescriptor()->GetLighting()");
    return nullptr;
  }
  return SUCCEEDED(AddLight(pLight)) ? pLight : nullptr;
}

uint32_t XMeshInstance::GetLightCount() const {
  if (!m_pLightingGroup) return 0;
  // The lighting group's core is the light scope Initialise gave it, or one taken from another
  // instance by ShareLights, so the cast fits both.
  QebArray* p = static_cast<XLightScope*>(m_pLightingGroup->m_pCore)->m_Lights;
  return p ? p->GetElementCount() : 0u;
}

HRESULT XMeshInstance::ClearLights() {
  if (!m_pLightingGroup) {
    QebAssertFailed(__FILE__, __LINE__, "kMeshFlagsLighting must be set in bundler");
    return E_FAIL;
  }
  const uint32_t uCount = GetLightCount();
  if (uCount) XMFImpl::RemoveInterfaces(m_pLightingGroup->m_pCore, LightsOffset(), 0, uCount);
  return 0;
}

// Makes this instance use the other one's light scope and lets go of its own. From then on both
// groups point to one list: a light added to or cleared from either shows on both. The reference
// taken by Hold keeps the scope alive if the other instance goes first.
HRESULT XMeshInstance::ShareLights(XMeshInstance* pOther) {
  if (!m_pLightingGroup || !pOther || !pOther->m_pLightingGroup) {
    QebAssertFailed(__FILE__, __LINE__, "false");
    return E_FAIL;
  }
  XCore* pScope = pOther->m_pLightingGroup->m_pCore;
  Hold(m_pLightingGroup->m_pCore, pScope);
  m_pLightingGroup->SetChanged();
  return 0;
}

// Swaps in the graph of another mesh while this instance, its root group and its animated node
// stay where they are. A temporary instance does the full build, then its children are moved under
// the live node. If either side has no animated node, the live graph is left unchanged and the
// result is E_FAIL.
HRESULT XMeshInstance::TakeGraphFrom(XMeshDescriptor* pNew) {
  if (!pNew || !m_pRootGroup) return E_FAIL;
  auto* pTemp = new XMeshInstance();
  // Standalone keeps OnFinalRelease from passing the temporary to the resource manager; it is
  // deleted at the end of this method instead.
  pTemp->m_bStandalone = true;
  pTemp->AddRef();
  HRESULT hr = pTemp->Initialise(pNew, "", false);
  XInteriorNode* pFresh = SUCCEEDED(hr) ? pTemp->GetAnimatedNode() : nullptr;
  XInteriorNode* pLive = pFresh ? GetAnimatedNode() : nullptr;
  if (pFresh && pLive) {
    pTemp->SetUpdatable(false);
    const uint32_t uOld = XSListCount(pLive->m_Children);
    // The old children go before the new ones are appended, so the list ends up holding just the
    // new graph.
    if (uOld) XMFImpl::RemoveInterfaces(pLive, NodeChildrenOffset(), 0, uOld);
    const uint32_t uNew = XSListCount(pFresh->m_Children);
    for (uint32_t i = 0; i < uNew; ++i)
      if (XContainer* pChild = XSListEntry(pFresh->m_Children, i))
        XMFImpl::AppendInterface(pLive, NodeChildrenOffset(), static_cast<IXSerializable*>(pChild));
    pLive->SetChanged();
    // The selectors are the new graph's; the clips are the new mesh's.
    if (!m_Selectors.empty() || !pTemp->m_Selectors.empty()) CollectSelectors(pLive);
    // Releasing before taking the new pointer is sound even if both are the same library, because
    // the temporary instance still holds its own reference.
    if (m_pClipLibrary) static_cast<IXAnimClipLibrary*>(m_pClipLibrary)->Release();
    m_pClipLibrary = pTemp->m_pClipLibrary;
    if (m_pClipLibrary) static_cast<IXAnimClipLibrary*>(m_pClipLibrary)->AddRef();
    // Binds the existing animation instance to the new library and nodes. Without this it would
    // stay bound to the children just removed.
    SetupAnimation();
  } else {
    hr = E_FAIL;
  }
  // The release brings the count to zero, which the destructor asserts. The children and the
  // library survive, as this instance holds them now.
  pTemp->Release();
  delete pTemp;
  return hr;
}

// Finds the root of the copied graph: the first child of the lighting group if there is one, else
// of the root group. Returns null if there is no child or the first is not an interior node.
XInteriorNode* XMeshInstance::GetAnimatedNode() const {
  XInteriorNode* pHolder = m_pLightingGroup ? static_cast<XInteriorNode*>(m_pLightingGroup) : m_pRootGroup;
  QebArray* pChildren = pHolder ? pHolder->m_Children : nullptr;
  const uint32_t uNumChild = pChildren ? pChildren->GetElementCount() : 0u;
  if (uNumChild == 0) {
    QebAssertFailed(__FILE__, __LINE__, "uNumChild > 0");
    return nullptr;
  }
  XContainer* p = XContainerFromUnknown(static_cast<QebInterfaceArray*>(pChildren)->GetItems()[0]);
  return IsA(p, XInteriorNode::c_class) ? static_cast<XInteriorNode*>(p) : nullptr;
}

// -- Life --------------------------------------------------------------------------------------------------

HRESULT XMeshInstance::OnFinalRelease() {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  // Leaving the update list comes first, so the manager no longer updates an object that is being
  // taken apart.
  if ((m_uStateFlags & kState_Registered) && pGrm) pGrm->UnregisterForUpdate(this);
  m_uStateFlags = static_cast<uint16_t>(m_uStateFlags & ~kState_Registered);
  const HRESULT hr = XGraphBasedInstance::OnFinalRelease();
  // Last step on the object: the manager may reuse or free it here, so the result was stored
  // beforehand and no member is read afterwards.
  if (!m_bStandalone) XGraphicalResourceManager::FreeReleasedInstance(this);
  return hr;
}

// Undoes Initialise while the object itself stays constructed for later use. c_uInitialised goes
// down here, whereas c_uConstructed changes only in the constructor and destructor.
HRESULT XMeshInstance::FreeToPool() {
  ReleaseAll();
  ReturnToDescriptor();
  --c_uInitialised;
  return 0;
}
