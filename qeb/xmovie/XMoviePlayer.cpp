/*
 * Opens a movie by making a fresh surface, then creating, initialising and opening a source; from
 * then on Update polls that source and closes it once it has finished and its Stop returns 0. In a
 * sequence the end of a clip instead replaces the source with a new one for the next name, unless
 * a stop was asked for. Stopping therefore takes several calls: Stop only makes the request, and a
 * later Update does the release. The static surface and quad helpers keep no player state, which
 * lets the webcam player use them too.
 */
#include "qeb/xmovie/XMoviePlayer.h"

#include <cstdio>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/QebRenderGate.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmovie/IXMovieBlackBox.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

static const QebClassInfo s_XMoviePlayerInfo = {
    "XMoviePlayer", 0, sizeof(XMoviePlayer), &CLSID_XMoviePlayer, &g_XMovieUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XMoviePlayer::c_class(&s_XMoviePlayerInfo, &XMoviePlayer::c_class,
                                        &QebSingleton<XMoviePlayer>::CreateSingleton, kCategorySingleton, nullptr);

namespace {

// The line comes in as an argument because __LINE__ written here would name this helper and not
// the failed check. Callers carry on after the report, so each still handles the bad case itself.
void ReportPlayer(int32_t iLine, const char* pszWhat) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszWhat);
}

// The cast is unchecked: pass only arrays whose elements are interfaces, such as a node's children
// or a geometry's vertex data.
IXUnknown* const* ItemsOf(const QebArray* pArray) {
  return static_cast<const QebInterfaceArray*>(pArray)->GetItems();
}

// The target array is named by its byte offset in the owner, so uOffset must come from
// QEB_FIELD_OFFSET on the owner's own type.
void AppendTo(XContainer* pOwner, uint32_t uOffset, XContainer* pItem) {
  XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(pItem));
}

// A unit square centred on the origin, listed counter-clockwise from the top right corner. Its
// size on screen comes from the transforms above it. The texture coordinate tables below use the
// same corner order, so the three must be changed together.
constexpr float kQuadPositions[4][3] = {{0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f},
                                        {0.5f, -0.5f, 0.0f}};
constexpr float kTexCoordsUpright[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
// The upright table with v replaced by 1 - v: the first corner goes from (1, 1) to (1, 0), while u
// stays the same.
constexpr float kTexCoordsMirrored[4][2] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
constexpr int32_t kSemanticPosition = 1;
constexpr int32_t kSemanticTexCoord = 8;

// Makes one vertex stream for the four corners and copies the values in, so pValues must hold 4 *
// iDimensions floats: 12 floats (48 bytes) for positions, 8 floats (32 bytes) for texture
// coordinates. The result is null if either the container or its storage cannot be made.
QebPtr<XPsVertexDataSet> NewVertexData(const char* pszName, int32_t iSemantic, int32_t iDimensions,
                                       const float* pValues) {
  QebPtr<XPsVertexDataSet> pData;
  pData.Attach(XSNewContainer<XPsVertexDataSet>());
  if (!pData) return pData;
  pData->m_PsParameterName = pszName;
  pData->m_UsageType = iSemantic;
  pData->m_Format = static_cast<int32_t>(XGL_FLOAT);
  pData->m_Dimensions = iDimensions;
  pData->m_ElementCount = 4;
  pData->m_Modifiable = 1;
  const uint32_t uFloats = 4u * static_cast<uint32_t>(iDimensions);
  auto* pOut = reinterpret_cast<float*>(XMFImpl::Resize(&pData->m_Data, uFloats * sizeof(float), 1, XMFImpl::kDiscard));
  if (pOut == nullptr) return QebPtr<XPsVertexDataSet>();
  for (uint32_t i = 0; i < uFloats; ++i) pOut[i] = pValues[i];
  return pData;
}

// The index follows the order in which BuildQuad appends the streams: 0 is the positions, 1 the
// texture coordinates. A missing quad, geometry or stream gives null.
XPsVertexDataSet* VertexDataAt(XPsShape* pQuad, uint32_t uIndex) {
  auto* pGeometry = pQuad != nullptr ? static_cast<XPsGeoSet*>(pQuad->m_pGeometry) : nullptr;
  if (pGeometry == nullptr || pGeometry->m_VertexData == nullptr ||
      pGeometry->m_VertexData->GetElementCount() <= uIndex)
    return nullptr;
  return static_cast<XPsVertexDataSet*>(
      XContainerFromUnknown(ItemsOf(pGeometry->m_VertexData)[uIndex]));
}

// The scene instance behind an interface handed in, or null (and reported)
// for anything but a custom resource instance.
XCustomInstance* CustomInstanceOf(IXUnknown* pInstance) {
  if (pInstance == nullptr) return nullptr;
  XCustomInstance* pCustom = XCustomInstance::FromCallbackTarget(pInstance);
  if (pCustom == nullptr) ReportPlayer(__LINE__, "m_ParentInstance");
  return pCustom;
}

}  // namespace

XMoviePlayer::XMoviePlayer() = default;

// The quad has to leave the scene before the instance is released, because RemoveQuad reaches the
// root node through that instance.
XMoviePlayer::~XMoviePlayer() {
  if (m_pSource) Close();
  if (m_pParentInstance != nullptr) {
    RemoveQuad(m_pParentInstance, m_pQuad.Get());
    m_pParentInstance->Release();
    m_pParentInstance = nullptr;
  }
}

// Both outputs are written only at the very end, so a failed call leaves the caller's old map and
// image in place. The sides are stored in 16 bits, which limits each to 65535.
bool XMoviePlayer::MakeSurface(uint32_t uWidth, uint32_t uHeight, QebPtr<XTextureMap>& rMap,
                               QebPtr<XImage>& rImage) {
  QebPtr<XTextureMap> pMap;
  pMap.Attach(XSNewContainer<XTextureMap>());
  QebPtr<XImage> pImage;
  pImage.Attach(XSNewContainer<XImage>());
  if (!pMap || !pImage) return false;
  pMap->m_AddressModeS = kAddressModeClamp;
  pMap->m_AddressModeT = kAddressModeClamp;
  pImage->m_Width = static_cast<uint16_t>(uWidth);
  pImage->m_Height = static_cast<uint16_t>(uHeight);
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->SetChanged();
  char szName[32];
  std::snprintf(szName, sizeof(szName), "VideoImage%d", 0);
  pImage->m_Name = szName;
  // m_Texture is set through a plain pointer, so the count it will own is added by hand; pImage
  // keeps its own count for rImage.
  pImage->AddRef();
  pMap->m_Texture = pImage.Get();  // the map takes that reference
  rMap = pMap;
  rImage = pImage;
  return true;
}

// The texture name is generated once per image and reused afterwards; a repeated call only copies
// it into the map again. Without a context the image's name stays 0, so a later call can still
// create it.
void XMoviePlayer::RegisterTexture(XTextureMap* pMap) {
  XImage* pImage = pMap != nullptr ? pMap->m_Texture : nullptr;
  XGLWindows* gl = XGLWindows::PeekInstance();
  if (pImage == nullptr || gl == nullptr || gl->GetContext() == nullptr) return;
  if (pImage->m_uTextureName == 0) {
    uint32_t uName = 0;
    gl->GenTextures(1, &uName);
    if (uName == 0) return;
    pImage->m_uTextureName = uName;
    XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
    XOglContext* pContext = pRender != nullptr ? pRender->GetContext() : nullptr;
    if (XOglApiResourceManager* pResources = pContext != nullptr ? pContext->GetApiResourceManager() : nullptr)
      pResources->AddTexture(pImage, uName);
  }
  pMap->m_ApiHandle = pImage->m_uTextureName;
}

// Assembles the shader, geometry and shape completely before the shape is appended to the root, so
// every early null return leaves the scene unchanged. The caller receives a counted reference to
// the shape and must release it, and must also call RemoveQuad to take the shape out of the root's
// children.
XPsShape* XMoviePlayer::BuildQuad(XCustomInstance* pInstance, XTextureMap* pMap, bool bMirrored) {
  XGroup* pRoot = pInstance != nullptr ? pInstance->GetRootNode() : nullptr;
  if (pRoot == nullptr || pMap == nullptr) return nullptr;
  // The prototype: the movie's fragment and vertex programs.
  QebPtr<XPsShaderPrototype> pPrototype;
  pPrototype.Attach(XSNewContainer<XPsShaderPrototype>());
  QebPtr<XPsShaderInstance> pShader;
  pShader.Attach(XSNewContainer<XPsShaderInstance>());
  if (!pPrototype || !pShader) return nullptr;
  pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
  const struct {
    const char* pszName;
    int32_t iType;
  } kPrograms[2] = {{"Root.Effects.MovieF.Frag", kPsProgType_Frag}, {"Root.Effects.MovieV.Vert", kPsProgType_Vert}};
  for (const auto& program : kPrograms) {
    QebPtr<XPsProgReference> pReference;
    pReference.Attach(XSNewContainer<XPsProgReference>());
    if (!pReference) return nullptr;
    pReference->m_Name = program.pszName;
    pReference->m_Type = program.iType;
    AppendTo(pPrototype.Get(), QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs), pReference.Get());
  }
  // The geometry: one quad of four corners.
  const float* pTexCoords = bMirrored ? &kTexCoordsMirrored[0][0] : &kTexCoordsUpright[0][0];
  QebPtr<XPsVertexDataSet> pPositions = NewVertexData("INvert.position", kSemanticPosition, 3, &kQuadPositions[0][0]);
  QebPtr<XPsVertexDataSet> pCoords = NewVertexData("INvert.texCoord", kSemanticTexCoord, 2, pTexCoords);
  QebPtr<XPsGeoSet> pGeometry;
  pGeometry.Attach(XSNewContainer<XPsGeoSet>());
  QebPtr<XPsShape> pShape;
  pShape.Attach(XSNewContainer<XPsShape>());
  if (!pPositions || !pCoords || !pGeometry || !pShape) return nullptr;
  pGeometry->m_Type = kPsGeoType_Quads;
  pGeometry->m_PrimitiveCount = 1;
  // Positions go in first and texture coordinates second; WriteTexCoords relies on finding the
  // coordinates at index 1.
  AppendTo(pGeometry.Get(), QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData), pPositions.Get());
  AppendTo(pGeometry.Get(), QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData), pCoords.Get());
  // The shader instance: drawn over everything, opaque, both faces.
  QebPtr<XDepthTest> pDepth;
  pDepth.Attach(XSNewContainer<XDepthTest>());
  QebPtr<XZBufferWriteEnable> pZWrite;
  pZWrite.Attach(XSNewContainer<XZBufferWriteEnable>());
  QebPtr<XBlendModeGL> pBlend;
  pBlend.Attach(XSNewContainer<XBlendModeGL>());
  QebPtr<XCullFace> pCull;
  pCull.Attach(XSNewContainer<XCullFace>());
  QebPtr<XPsTextureReference> pTexture;
  pTexture.Attach(XSNewContainer<XPsTextureReference>());
  QebPtr<XUniformWorldViewProjectionMatrix> pMatrix;
  pMatrix.Attach(XSNewContainer<XUniformWorldViewProjectionMatrix>());
  QebPtr<XUniformInstance> pUniform;
  pUniform.Attach(XSNewContainer<XUniformInstance>());
  if (!pDepth || !pZWrite || !pBlend || !pCull || !pTexture || !pMatrix || !pUniform) return nullptr;
  pShader->m_Name = "MoviePlayer:Shader";
  // Drawn among the transparent shapes of its layer: the GUI's passes draw
  // only those (its own blend keeps it opaque).
  pShader->m_Flags = (pShader->m_Flags & ~6u) | 2u;
  pPrototype->AddRef();
  pShader->m_Prototype = pPrototype.Get();  // the instance takes that reference
  // The test passes at any depth and depth writes are off, so the quad is neither hidden by
  // earlier geometry nor hides what is drawn later.
  pDepth->m_CompareFunction = kCompareFunctionAlways;
  pDepth->m_Enable = 1;
  pZWrite->m_Enable = 0;
  // Factors one and zero give source * 1 + destination * 0, so the movie replaces what lies
  // beneath it even though blending is in use.
  pBlend->m_SourceFactor = kBlendFactorOne;
  pBlend->m_DestFactor = kBlendFactorZero;
  pCull->m_CullMode = kCullModeOff;
  for (XContainer* pState : {static_cast<XContainer*>(pDepth.Get()), static_cast<XContainer*>(pZWrite.Get()),
                             static_cast<XContainer*>(pBlend.Get()), static_cast<XContainer*>(pCull.Get())}) {
    pState->SetChanged();
    AppendTo(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_ShaderAttributes), pState);
  }
  char szTexture[32];
  std::snprintf(szTexture, sizeof(szTexture), "VideoTexture%d", 0);
  pTexture->m_PsParameterName = szTexture;
  pMap->AddRef();
  pTexture->m_TextureMap = pMap;  // the reference takes that count
  AppendTo(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures), pTexture.Get());
  pMatrix->m_Name = "ModelViewProj";
  pMatrix->AddRef();
  pUniform->m_Contents = pMatrix.Get();  // the wrapper takes that reference
  AppendTo(pShader.Get(), QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms), pUniform.Get());
  pShader->SetChanged();
  // The shape, drawn with both, under the instance's root.
  pShape->m_Name = "MoviePlayer";
  // The shape's shader and geometry fields are plain pointers like the ones above: each needs a
  // count of its own, since the local smart pointers drop theirs on return.
  pShader->AddRef();
  pShape->m_pShader = pShader.Get();
  pGeometry->AddRef();
  pShape->m_pGeometry = pGeometry.Get();
  AppendTo(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), pShape.Get());
  // Detach passes the local count to the caller; callers put it into a QebPtr with Attach, which
  // adds no second one.
  return pShape.Detach();
}

// Flips an existing quad without rebuilding it. The old contents are discarded by the resize, so
// all eight floats are written again, and SetChanged marks the data as modified. A null quad is
// ignored.
void XMoviePlayer::WriteTexCoords(XPsShape* pQuad, bool bMirrored) {
  XPsVertexDataSet* pCoords = VertexDataAt(pQuad, 1);
  if (pCoords == nullptr) return;
  auto* pOut = reinterpret_cast<float*>(XMFImpl::Resize(&pCoords->m_Data, 8 * sizeof(float), 1, XMFImpl::kDiscard));
  if (pOut == nullptr) return;
  const float* pFrom = bMirrored ? &kTexCoordsMirrored[0][0] : &kTexCoordsUpright[0][0];
  for (int i = 0; i < 8; ++i) pOut[i] = pFrom[i];
  pCoords->SetChanged();
}

// Finds the shape by identity, not by name, and does nothing if it is no longer among the
// children. The caller's own reference to the quad is untouched.
void XMoviePlayer::RemoveQuad(XCustomInstance* pInstance, XPsShape* pQuad) {
  XGroup* pRoot = pInstance != nullptr ? pInstance->GetRootNode() : nullptr;
  if (pRoot == nullptr || pQuad == nullptr || pRoot->m_Children == nullptr) return;
  IXUnknown* const* ppItems = ItemsOf(pRoot->m_Children);
  for (uint32_t i = 0; i < pRoot->m_Children->GetElementCount(); ++i) {
    if (XContainerFromUnknown(ppItems[i]) == pQuad) {
      // The search ends right after the removal, because the item pointer and the indices were
      // taken from the array as it was before.
      XMFImpl::RemoveInterfaces(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children), i, 1);
      return;
    }
  }
}

// Runs for every open, so each movie gets a new map and image of its own size. If the surface
// cannot be made, the previous one and its quad stay. Without a parent instance no quad is built
// and the texture is reached through GetTexture.
void XMoviePlayer::CreateVideoSurface(uint32_t uWidth, uint32_t uHeight) {
  if (!MakeSurface(uWidth, uHeight, m_pTextureMap, m_pImage)) return;
  RegisterTexture(m_pTextureMap.Get());
  if (m_pParentInstance == nullptr) return;
  // One quad per open: the last one goes.
  RemoveQuad(m_pParentInstance, m_pQuad.Get());
  // A failed build leaves m_pQuad null and the counter as it was.
  m_pQuad.Attach(BuildQuad(m_pParentInstance, m_pTextureMap.Get(), false));
  if (m_pQuad) ++m_uQuadsBuilt;
}

bool XMoviePlayer::CreateSource() {
  m_pSource.Attach(QebCreateObjectWithInterface<IXMovieBlackBox>(CLSID_XMovieBlackBoxPC, IID_IXMovieBlackBox));
  return static_cast<bool>(m_pSource);
}

// Both references have to go: the player's own first, then the registry's. CreateSource can then
// obtain a new source for the next clip.
void XMoviePlayer::Close() {
  m_pSource.Release();
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XMovieBlackBoxPC);
}

// The source is given its volume and the media path before it opens the file. If Init or Open
// fails, the source is stopped but stays in m_pSource, and releasing it is left to a later Update
// or the destructor.
void XMoviePlayer::Open(const char* pszName, uint32_t uWidth, uint32_t uHeight, bool bLoop, float fVolume) {
  m_bSequenceMode = false;
  m_bStopAsked = false;
  CreateVideoSurface(uWidth, uHeight);
  if (!CreateSource()) return;
  const HRESULT hInit = m_pSource->Init(this);
  m_pSource->SetMediaPath(m_strMediaPath.c_str());
  if (SUCCEEDED(hInit)) {
    m_pSource->SetVolume(fVolume);
    if (SUCCEEDED(m_pSource->Open(pszName, bLoop))) return;
  }
  m_pSource->Stop();
}

// Starts the first clip and records what UpdateInUse needs to open the others. Only the pointer to
// the names is kept, so the table must stay valid and unchanged until the sequence ends.
void XMoviePlayer::OpenSequence(const char* pNames, uint32_t uCount, uint32_t uWidth, uint32_t uHeight, bool bLoop,
                                float fVolume) {
  m_iSequenceCount = static_cast<int32_t>(uCount);
  m_pSequenceNames = pNames;
  m_iSequenceIndex = 0;
  m_bSequenceMode = true;
  m_bSequenceLoop = bLoop;
  m_bSequenceAdvanced = false;
  m_bStopAsked = false;
  if (m_pSource) ReportPlayer(__LINE__, "!m_BlackBox");
  CreateVideoSurface(uWidth, uHeight);
  if (!CreateSource()) {
    ReportPlayer(__LINE__, "m_BlackBox");
    return;
  }
  if (pNames == nullptr || uCount == 0) {
    m_pSource->Stop();
    return;
  }
  if (SUCCEEDED(m_pSource->Init(this))) {
    m_pSource->SetVolume(fVolume);
    // Each clip gets a new source, so the volume is remembered to be set again on every one.
    m_fSequenceVolume = fVolume;
    // The source is told not to loop even in a looped sequence: a clip that repeated itself would
    // never end, and the index would never move on. Looping is done by wrapping the index.
    if (SUCCEEDED(m_pSource->Open(pNames, false))) return;
  }
  m_pSource->Stop();
}

// The elapsed time is not used; the playback time comes from the source. If the guard cannot be
// entered the answer is false and there is no matching leave.
bool XMoviePlayer::Update(float) {
  if (FAILED(QebEnterUseGuard())) return false;
  const bool bResult = UpdateInUse();
  QebLeaveUseGuard();
  return bResult;
}

// Returns true while there is still something to wait for. With three clips the index goes 0, 1, 2
// and then 3, where a plain sequence ends and a looped one starts again at 0.
bool XMoviePlayer::UpdateInUse() {
  if (!m_pSource) return false;
  if (m_pSource->Update(&m_fTime)) return true;
  // A stop the caller asked for ends a sequence too, looped or not.
  if (!m_bSequenceMode || m_bStopAsked) return StopAndClose();
  // The clip is over: the index moves on once, when it is first found so;
  // the updates that wait for the source to stop leave it.
  if (!m_bSequenceAdvanced) {
    ++m_iSequenceIndex;
    m_bSequenceAdvanced = true;
    if (m_iSequenceIndex >= m_iSequenceCount && m_bSequenceLoop) m_iSequenceIndex = 0;
  }
  // This also ends a looped sequence with no names: the index wraps to 0, which is still not below
  // a count of 0.
  if (m_iSequenceIndex >= m_iSequenceCount) return StopAndClose();
  // A nonzero answer means the source is still stopping. The next update comes back here with the
  // index already advanced, so no clip is skipped however long the wait.
  if (m_pSource->Stop() != 0) return true;
  Close();
  m_bSequenceAdvanced = false;
  if (!CreateSource()) return false;
  if (SUCCEEDED(m_pSource->Init(this))) {
    m_pSource->SetVolume(m_fSequenceVolume);
    // Names lie in fixed slots of 64 bytes, so clip 2 starts 128 bytes into the table.
    m_pSource->Open(m_pSequenceNames + static_cast<size_t>(m_iSequenceIndex) * kNameSlot, false);
  }
  return true;
}

// Needs a source, which UpdateInUse has checked. It is called again on each update until Stop
// returns 0, and only then is the source released.
bool XMoviePlayer::StopAndClose() {
  if (m_pSource->Stop() != 0) return true;
  Close();
  return false;
}

// Does not release the source: m_bStopAsked makes the following updates finish the job, and the
// next open clears it.
HRESULT XMoviePlayer::Stop() {
  if (!m_pSource) return 0;
  m_bStopAsked = true;
  return m_pSource->Stop();
}

XTextureMap* XMoviePlayer::GetTexture() {
  if (!m_pTextureMap) ReportPlayer(__LINE__, "addr");
  return m_pTextureMap.Get();
}

// The new instance is counted before the old one is released, so passing the current instance
// again cannot destroy it in between. No quad is built here; the next open does that. Null simply
// detaches the player from the scene.
void XMoviePlayer::SetParentInstance(IXUnknown* pInstance) {
  XCustomInstance* pCustom = CustomInstanceOf(pInstance);
  if (pCustom != nullptr) pCustom->AddRef();
  if (m_pParentInstance != nullptr) {
    RemoveQuad(m_pParentInstance, m_pQuad.Get());
    m_pParentInstance->Release();
  }
  m_pQuad.Release();
  m_pParentInstance = pCustom;
  if (m_pParentInstance != nullptr) m_pParentInstance->SetVisible(false);
}

// The value is stored even without a parent instance, but it is applied only to the one set at the
// time of the call.
void XMoviePlayer::SetVisible(int32_t iValue) {
  m_iVisible = iValue;
  if (m_pParentInstance != nullptr) m_pParentInstance->SetVisible(iValue != 0);
}

// Takes effect at the next Open, which hands the path to the source. Null is replaced because a
// std::string cannot be assigned from a null pointer.
void XMoviePlayer::SetMediaPath(const char* pszPath) { m_strMediaPath = pszPath != nullptr ? pszPath : ""; }

// The next Update drives the given source like one the player made; with null, Update reports that
// nothing plays.
void XMoviePlayer::SetSource(IXMovieBlackBox* pSource) { m_pSource = pSource; }

void XMoviePlayer::PassThrough1(uint32_t uValue) {
  if (m_pSource) m_pSource->Reserved1(uValue);
}

void XMoviePlayer::PassThrough2(uint32_t uValue) {
  if (m_pSource) m_pSource->Reserved2(uValue);
}

// Changes the existing image and not the map, so the quad and anyone holding the texture keep
// valid objects. The texture name is kept as well, or created now if there was no context earlier.
void XMoviePlayer::Resize(int32_t iWidth, int32_t iHeight) {
  if (!m_pImage) return;
  m_pImage->m_Width = static_cast<uint16_t>(iWidth);
  m_pImage->m_Height = static_cast<uint16_t>(iHeight);
  m_pImage->SetChanged();
  RegisterTexture(m_pTextureMap.Get());
}
