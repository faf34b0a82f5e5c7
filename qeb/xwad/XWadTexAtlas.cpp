/*
 * Counts the users of an atlas file's GPU texture, making it through the system's upload callback
 * for the first user and giving it to the destroy callback after the last. Attach has to come
 * first, since Upload and RemoveReference return false without it. The owning system is not
 * stored: each call reaches it from the node through its directory and archive. The system's atlas
 * mode picks the slot, so an Upload and its RemoveReference meet in the same slot only while the
 * mode stays the same.
 */
#include "qeb/xwad/XWadTexAtlas.h"

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadDir.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadSystem.h"

// m_bAttached is already false from its initialiser, so the destroy step inside Detach returns
// before it asks for a system.
XWadTexAtlas::XWadTexAtlas() { Detach(); }

XWadSystem* XWadTexAtlas::GetSystem() const {
  XWadSystem* pWadSystem = nullptr;
  if (m_pNode && m_pNode->GetDir() && m_pNode->GetDir()->GetArchive())
    pWadSystem = m_pNode->GetDir()->GetArchive()->GetSystem();
  QEB_ASSERT(pWadSystem != NULL);
  return pWadSystem;
}

XWadTexAtlas::Slot& XWadTexAtlas::CurrentSlot() {
  const XWadSystem* pSystem = GetSystem();
  return m_aSlots[pSystem && pSystem->GetAtlasMode() == 1 ? 1 : 0];
}

// pszFormat must hold exactly one %s, for the node's path; without a node nothing is printed.
void XWadTexAtlas::ReportWithPath(const char* pszFormat) {
  XWadString strPath;
  if (m_pNode) m_pNode->GetFullPath(strPath);
  if (strPath.IsNotEmpty()) QebDebugPrintf(0, pszFormat, strPath.c_str());
}

bool XWadTexAtlas::Attach(XWadNode* pNode) {
  if (!pNode) return false;
  m_pNode = pNode;
  pNode->SetAtlas(this);
  m_bAttached = true;
  return true;
}

void XWadTexAtlas::DestroyGpuResource() {
  if (!m_bAttached) return;
  if (m_aSlots[0].uTexture == 0 && m_aSlots[1].uTexture == 0) {
    // Nothing to destroy: no system needs asking which slot is current.
    m_aSlots[0].iCount = m_aSlots[1].iCount = 0;
    return;
  }
  Slot& slot = CurrentSlot();
  slot.iCount = 0;
  const XWadSystem* pSystem = GetSystem();
  if (slot.uTexture == 0 || !pSystem || !pSystem->GetDestroyCallback()) return;
  if (pSystem->GetDestroyCallback()(&slot.uTexture))
    slot.uTexture = 0;
  else
    ReportWithPath("Problem Destroying Texture Atlas GPU Resource [%s]\n");
}

void XWadTexAtlas::Detach() {
  // Has to run before the fields are cleared, because the destroy callback is reached through
  // m_pNode.
  DestroyGpuResource();
  m_aSlots[0] = Slot();
  m_aSlots[1] = Slot();
  m_bAttached = false;
  m_pAlternativeNode = nullptr;
  m_pNode = nullptr;
  m_fWidth = m_fHeight = 0.0f;
  m_iFormat = 0;
}

uint32_t* XWadTexAtlas::GetTextureEntry() { return &CurrentSlot().uTexture; }

bool XWadTexAtlas::Upload() {
  if (!m_bAttached) return false;
  XWadSystem* pSystem = GetSystem();
  if (!pSystem) return false;
  const bool bSlot1 = pSystem->GetAtlasMode() == 1;
  Slot& slot = m_aSlots[bSlot1 ? 1 : 0];
  const XWadNode* pFile = (bSlot1 && m_pAlternativeNode) ? m_pAlternativeNode : m_pNode;
  // Later users only raise the count: three successful calls open the file once and leave iCount
  // at 3.
  if (slot.iCount != 0) {
    ++slot.iCount;
    return true;
  }
  XWadArchive* pArchive = pFile->GetDir() ? pFile->GetDir()->GetArchive() : nullptr;
  QEB_ASSERT(pArchive != NULL);
  if (!pArchive) return false;
  XWadString strPath(pArchive->GetName());
  XWadString strFull;
  pFile->GetFullPath(strFull);
  strPath += strFull;
  if (strPath.IsEmpty() || !pSystem->GetUploadCallback()) return false;
  IXStream* pStream = nullptr;
  if (FAILED(pSystem->OpenStreamKeyed(strPath.c_str(), kOpen_Read, &pStream, pArchive->GetKey())) || !pStream)
    return false;

  IXWadTexture* pTexture = nullptr;
  uint32_t uHandle = 0;
  XWadTexAtlas* pSelf = this;
  pSystem->GetUploadCallback()(&pTexture, pStream, &uHandle, &m_fWidth, &m_fHeight, &m_iFormat, nullptr, &pSelf);
  if (!pTexture || uHandle == 0) {
    QebDebugPrintf(0, "Problem Uploading Texture Atlas [%s]\n", strPath.c_str());
    if (pTexture) pTexture->Release();
    pStream->Release();
    return false;
  }
  slot.uTexture = uHandle;
  if (bSlot1) {
    // The main atlas's rectangles still map onto the alternative texture.
    m_fWidth = m_pNode->GetAtlasWidth();
    m_fHeight = m_pNode->GetAtlasHeight();
  }
  pTexture->ClearGpuHandle();
  pTexture->Release();
  pStream->Release();
  // Counted only after success, so a failed upload leaves the count at 0 and the next call tries
  // again.
  ++slot.iCount;
  return true;
}

bool XWadTexAtlas::RemoveReference() {
  if (!m_bAttached) return false;
  XWadSystem* pSystem = GetSystem();
  Slot& slot = CurrentSlot();
  if (slot.iCount < 1) {
    ReportWithPath("Problem Removing Reference to Texture Atlas [%s]\n");
    return false;
  }
  --slot.iCount;
  // From 2 the count drops to 1 and the texture stays; from 1 it drops to 0 and the destroy
  // callback runs.
  if (slot.iCount > 0 || slot.uTexture == 0) return true;
  if (!pSystem || !pSystem->GetDestroyCallback()) return false;
  if (pSystem->GetDestroyCallback()(&slot.uTexture)) {
    slot.uTexture = 0;
    slot.iCount = 0;
    return true;
  }
  ReportWithPath("Problem Destroying Texture Atlas GPU Resource [%s]\n");
  return false;
}
