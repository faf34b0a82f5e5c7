/*
 * Ties the lifetime of a driver object to a counted record that an engine object holds. The work
 * happens in the destructor: it frees the driver objects by kind, resets the owner's copies of
 * their names, then takes the owner off the manager's list. Owner and manager are plain pointers,
 * so both must still be valid memory when the last reference goes. An owner whose own count has
 * reached 0 gets a shorter path that uses just the name stored here.
 */
#include "qeb/xsogl/XOglApiResource.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XSOglUnit.h"

static const QebClassInfo s_XOglApiResourceInfo = {
    "XOglApiResource", 0, sizeof(XOglApiResource), &IID_XOglApiResource, &g_XSOglUnit, 0, 0, 0, nullptr, nullptr};
QebClass XOglApiResource::c_class(&s_XOglApiResourceInfo, &XOglApiResource::c_class, nullptr, kCategoryObject,
                                  nullptr);

// Does not count or track the owner; the manager's Add does the tracking once the record is in the
// field.
XOglApiResource::XOglApiResource(int32_t iKind, uint32_t uName, XContainer* pOwner, XOglApiResourceManager* pManager)
    : m_iKind(iKind), m_uName(uName), m_pOwner(pOwner), m_pOwnerObject(pOwner), m_pManager(pManager) {}

XOglApiResource::~XOglApiResource() {
  ReleaseDriverObjects();
  // Untracking comes last and also happens when a new record replaces this one, so the manager has
  // to track the owner again after a replacement.
  if (m_pManager && m_pOwner) m_pManager->UntrackOwner(m_pOwner);
}

void XOglApiResource::ReleaseDriverObjects() {
  XGLWindows* gl = XGLWindows::GetInstance();
  // An owner that is being destroyed lets go of its resource on the way:
  // its driver objects still go, but the owner itself is not touched.
  if (m_pOwner && m_pOwnerObject->GetRefCount() == 0) {
    // From here to the return the recorded m_uName is all that is used, because the owner's class
    // and handles can no longer be relied on during its destruction.
    if (m_iKind == kTexture) gl->DeleteTextures(1, &m_uName);
    if (m_iKind == kFramebuffer && m_uName != 0) gl->DeleteFramebuffers(1, &m_uName);
    if ((m_iKind == kNamed || m_iKind == kBuffer) && m_uName != 0) gl->DeleteBuffers(1, &m_uName);
    if (m_iKind == kProgram && m_uName != 0) gl->DeleteProgram(m_uName);
    return;
  }
  // Stays null for an owner without the XOglResourceOwner mix-in; the cases below test it before
  // use.
  XOglOwnerHandles* pHandles = nullptr;
  if (m_pOwner)
    if (auto* pOwner = dynamic_cast<XOglResourceOwner*>(m_pOwner)) pHandles = pOwner->GetOglHandles();
  switch (m_iKind) {
    case kTexture: {
      // No test for 0 is needed here, since OpenGL ignores the name 0 when deleting textures.
      gl->DeleteTextures(1, &m_uName);
      // Images keep the texture name in their own field, other owners in the shared handles;
      // whichever holds it is zeroed so that the deleted name is not bound again.
      if (m_pOwner && m_pOwner->GetClass()->IsKindOf(&XImage::c_class))
        static_cast<XImage*>(m_pOwner)->m_uTextureName = 0;
      else if (pHandles)
        pHandles->uTextureName = 0;
      break;
    }
    case kUnused:
    case kShader:
      // Stage shaders go with their program's queue.
      break;
    case kNamed:
      if (pHandles) pHandles->uName = 0;
      break;
    case kProgram: {
      if (!m_pOwner || !m_pOwner->GetClass()->IsKindOf(&XPsShaderPrototype::c_class)) break;
      auto* pProto = static_cast<XPsShaderPrototype*>(m_pOwner);
      if (pProto->m_ApiHandle != 0) {
        gl->DeleteProgram(pProto->m_ApiHandle);
        pProto->m_ApiHandle = 0;
        pProto->SetChanged();
      }
      if (m_pManager && !m_pManager->IsReleasingAll())
        m_pManager->QueueShaderDeletion(pProto->m_ApiHandle, pProto->m_aStageHandles[0], pProto->m_aStageHandles[1],
                                        pProto->m_aStageHandles[2]);
      break;
    }
    case kFramebuffer:
      if (m_uName != 0) gl->DeleteFramebuffers(1, &m_uName);
      break;
    case kVertexStreams:
    case kBuffer:
      if (!pHandles) break;
      // The buffer deleted is the one in the owner's handles, not m_uName, so the handles decide
      // what is freed for these two kinds.
      if (pHandles->uBufferName != 0) gl->DeleteBuffers(1, &pHandles->uBufferName);
      pHandles->uBufferName = 0;
      pHandles->uUploaded = 0;
      // Non-null handles imply a non-null owner, since they were obtained from it, so m_pOwner
      // needs no test of its own.
      m_pOwner->SetChanged();
      // The value -1 marks "no vertex array"; it has to be excluded before the cast, which would
      // turn it into 0xFFFFFFFF.
      if (m_iKind == kVertexStreams && pHandles->iVertexArray != -1) {
        const uint32_t uArray = static_cast<uint32_t>(pHandles->iVertexArray);
        gl->DeleteVertexArrays(1, &uArray);
        pHandles->iVertexArray = -1;
      }
      break;
    case kGeometry:
      if (!pHandles) break;
      for (XOglOwnerHandles::BufferHandle& h : pHandles->aHandles) {
        if (h.uName == 0) continue;
        gl->DeleteBuffers(1, &h.uName);
        // Resets offset, stride and count along with the name, so no slot describes a deleted
        // buffer.
        h = XOglOwnerHandles::BufferHandle();
      }
      if (pHandles->iVertexArray != -1) {
        const uint32_t uArray = static_cast<uint32_t>(pHandles->iVertexArray);
        gl->DeleteVertexArrays(1, &uArray);
        pHandles->iVertexArray = -1;
      }
      m_pOwner->SetChanged();
      // Set even when no slot held a buffer, so a geometry owner is marked for rebuilding after
      // each removal that reaches its handles.
      pHandles->uRebuild = 1;
      break;
    default:
      QEB_ASSERT(false);
      break;
  }
}
