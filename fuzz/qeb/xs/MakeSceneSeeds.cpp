// Writes the seed corpus of the scene object fuzz target with the binary
// writer: make_scene_fuzz_seeds <corpus folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"

namespace {

// Serialises the graph under pRoot into a growing memory stream, then copies the finished bytes to
// strPath. The caller's reference is left alone, so main can go on using or release the object
// afterwards. fopen creates no folders, so the corpus folder has to exist; a path that cannot be
// opened writes nothing and the run continues with the next seed.
void SaveSeed(const std::string& strPath, IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  pWriter->WriteObject(pRoot, "root");
  pWriter->SetStream(nullptr);
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
  if (pFile == nullptr) return;
  // The length comes from the stream's Stat, not from the buffer record, and the buffer is used
  // while pStream still holds it.
  std::fwrite(buffer.pData, 1, stats.uSize, pFile);
  std::fclose(pFile);
}

// Creates a T through its class record and returns it with one reference, which the caller must
// release or leave with an owner. The way back to T goes through XContainer, so T has to derive
// from it.
template <class T>
T* Make() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// Appends an object to a reference list of its owner.
template <class T>
void Append(T* pOwner, QebArray* T::*pMember, XContainer* pItem) {
  // The distance is measured from the owner's XContainer part, not from T's own start, because the
  // two can differ when T has several bases. With the member 24 bytes past the container part, the
  // offset is 24.
  const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&(pOwner->*pMember)) -
                                             reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pOwner)));
  // Callers release their own reference right after appending, so from then on the item lives by
  // the list's reference.
  XMFImpl::AppendInterface(pOwner, uOffset, static_cast<IXSerializable*>(pItem));
}

// n elements of the array member, each filled with the index's bytes.
template <class E>
void Fill(QebArray** ppMember, uint32_t n) {
  // The element type matters only for its size; the contents are written bytewise below.
  uint8_t* p = XMFImpl::Resize(ppMember, n, sizeof(E), XMFImpl::kDiscard);
  // A null result from Resize skips the loop. The bytes run 1, 14, 27, 40 and so on, wrapping at
  // 256, so a little-endian uint16_t array starts with 0x0E01, or 3585: a repeatable pattern, not
  // meaningful indices or coordinates.
  for (uint32_t i = 0; p != nullptr && i < n * sizeof(E); ++i) p[i] = static_cast<uint8_t>(i * 13 + 1);
}

// A shader program library: named entries with programs and sources.
XShaderProgLibraryFolder* MakeShaderLibrary() {
  XShaderProgLibraryFolder* pFolder = Make<XShaderProgLibraryFolder>();
  const char* const kNames[] = {"Basic.Vert", "Basic.Frag", "Water.Skinned.04"};
  for (uint32_t i = 0; i < 3; ++i) {
    XShaderProgLibraryReference* pEntry = Make<XShaderProgLibraryReference>();
    pEntry->m_Name = kNames[i];
    // Entries 0 and 1 get the plain vertex program class and entry 2 the skinned one, so the seed
    // carries both. The casts give both arms of the conditional one type.
    XPsProg* pProg = i == 2 ? static_cast<XPsProg*>(Make<XPsSkinnedVertProg>()) : static_cast<XPsProg*>(Make<XPsVertProg>());
    XPSShaderSource* pSource = Make<XPSShaderSource>();
    pSource->m_Language = kPsProgLanguage_GLSL;
    pSource->m_Program = "void main() { gl_Position = vec4(0.0); }";
    pProg->SetShaderSource(kPsProgLanguage_GLSL, pSource);
    pSource->Release();
    pProg->m_InfoFlags = i;
    // Stored by plain assignment with no Release of pProg in this loop, unlike pSource and pEntry,
    // which are passed to calls and then released.
    pEntry->m_Prog = pProg;
    Append(pFolder, &XShaderProgLibraryFolder::m_ProgLibrary, pEntry);
    pEntry->Release();
  }
  return pFolder;
}

// A level's exported data: the level record with a scenery effect, path
// finding, positions and collision in one graph set.
XGraphSet* MakeLevelData() {
  // Make does not fit here, since it goes through XContainer; the graph set is reached through its
  // IXGraphSet interface and referenced by hand.
  auto* pSet = static_cast<XGraphSet*>(static_cast<IXGraphSet*>(XGraphSet::c_class.CreateInstance()));
  pSet->AddRef();
  XRampoExportedData* pLevel = Make<XRampoExportedData>();
  pLevel->m_WaterHeight = 40.0f;
  // The three arrays are filled to the same length, 3.
  Fill<XCoord3f>(&pLevel->m_BPPosition, 3);
  Fill<uint8_t>(&pLevel->m_BPBonusType, 3);
  Fill<int32_t>(&pLevel->m_BPBuildingPlayerId, 3);
  XSceneryEffectData* pEffect = Make<XSceneryEffectData>();
  pEffect->m_ScriptName = "Smoke";
  Fill<XVector3f>(&pEffect->m_EmitterRotation, 2);
  Append(pLevel, &XRampoExportedData::m_SceneryEffects, pEffect);
  pEffect->Release();
  XPathFinderData* pPaths = Make<XPathFinderData>();
  // The three per-node arrays share the length 8, while the targets form a separate array of 12.
  // The edge counts are pattern bytes too, starting 1, 14, 27, so they do not describe a real path
  // graph.
  Fill<XCoord3f>(&pPaths->m_NodePosition, 8);
  Fill<uint16_t>(&pPaths->m_EdgeIndexBase, 8);
  Fill<uint8_t>(&pPaths->m_EdgeCount, 8);
  Fill<uint16_t>(&pPaths->m_EdgeTargets, 12);
  XPositionData* pPositions = Make<XPositionData>();
  Fill<XCoord3f>(&pPositions->m_Pos, 4);
  XCollisionData* pCollision = Make<XCollisionData>();
  XCollisionGeometry* pGeometry = Make<XCollisionGeometry>();
  Fill<uint16_t>(&pGeometry->m_Indices, 6);
  Fill<float>(&pGeometry->m_Vertices, 12);
  Append(pCollision, &XCollisionData::m_Geom, pGeometry);
  pGeometry->Release();
  pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pLevel), "level");
  pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pPaths), "paths");
  pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pPositions), "positions");
  pSet->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pCollision), "collision");
  // The local references go only after AddGraph has taken each object. The list type is spelled
  // out because the four pointers differ in type and share only the XContainer base.
  for (XContainer* p : std::initializer_list<XContainer*>{pLevel, pPaths, pPositions, pCollision}) p->Release();
  return pSet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_scene_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const std::string strDir = argv[1];
  // Classes are registered before the manager starts and before the first CreateInstance, the same
  // order the fuzz targets use before reading.
  XS_RegisterClasses();
  QebClassManager::Start();

  // One object of every container class in a graph set.
  auto* pSet = static_cast<XGraphSet*>(static_cast<IXGraphSet*>(XGraphSet::c_class.CreateInstance()));
  pSet->AddRef();
  QebClass* const* ppClasses = nullptr;
  const uint32_t uCount = XS_GetClassList(&ppClasses);
  for (uint32_t i = 0; i < uCount; ++i) {
    // Classes of other categories are passed over, so nothing is instantiated for them.
    if (ppClasses[i]->GetCategory() != kCategoryContainer) continue;
    // The new object gets no AddRef here, unlike in Make, so the graph set alone keeps it. Each
    // graph is named after its class.
    pSet->AddGraph(&GUID_GraphicalResource, ppClasses[i]->CreateInstance(), ppClasses[i]->GetName());
  }
  SaveSeed(strDir + "/every_class.qeb", pSet);
  pSet->Release();

  // Images: 32-bit with mip levels, and 8-bit indexed with its palette.
  XImage* pRgba = Make<XImage>();
  pRgba->m_Format = XImage::kImageFormat_A8R8G8B8;
  pRgba->m_Width = 8;
  pRgba->m_Height = 4;
  pRgba->m_MipLevels = 3;
  // AllocateLevels takes its sizes from the fields, so format, width, height and level count must
  // be set first. The levels are 8x4, 4x2 and 2x1: 42 pixels, or 168 bytes at 4 bytes each when
  // tightly packed.
  pRgba->AllocateLevels(true);
  for (uint32_t i = 0; i < pRgba->GetDataSize(); ++i) pRgba->GetWritableData()[i] = static_cast<uint8_t>(i * 37);
  SaveSeed(strDir + "/image_rgba.qeb", pRgba);
  pRgba->Release();
  XImage* pIndexed = Make<XImage>();
  pIndexed->m_Format = XImage::kImageFormat_P8;
  pIndexed->m_Width = 4;
  pIndexed->m_Height = 4;
  pIndexed->AllocateLevels(true);
  // The 4x4 pixels take the indices 0 to 15, so only the first 16 palette entries are used.
  for (uint32_t i = 0; i < pIndexed->GetDataSize(); ++i) pIndexed->GetWritableData()[i] = static_cast<uint8_t>(i);
  XPalette* pPalette = Make<XPalette>();
  pPalette->m_IndexSize = 8;
  // 1024 bytes are 256 entries of 4 bytes, one for each value an 8-bit index can take.
  uint8_t* pEntries = XMFImpl::Resize(&pPalette->m_Data, 1024, 1, XMFImpl::kDiscard);
  // The fourth byte of each entry cycles through 0, 127 and 254; the others take the low byte of
  // i. Entry 1 is therefore 4, 5, 6, 127 and entry 2 is 8, 9, 10, 254.
  for (uint32_t i = 0; i < 1024; ++i) pEntries[i] = static_cast<uint8_t>(i % 4 == 3 ? (i / 4) % 3 * 127 : i);
  pIndexed->SetPalette(pPalette);
  pPalette->Release();
  SaveSeed(strDir + "/image_p8.qeb", pIndexed);
  pIndexed->Release();
  // A group with a transform over an indexed triangle set with its data.
  XGroup* pGroup = Make<XGroup>();
  XTransform* pTransform = Make<XTransform>();
  pTransform->SetTranslate(XVector3f{1.0f, 2.0f, 3.0f});
  pGroup->m_pCore = pTransform;
  XShape* pShape = Make<XShape>();
  XIndexedTriangleStripSet* pStrip = Make<XIndexedTriangleStripSet>();
  pStrip->m_pCoordSet = Make<XCoord3fSet>();
  pStrip->m_pIndexSet = Make<XIndexSet>();
  pShape->m_pGeometry = pStrip;
  XExternalReference* pExternal = Make<XExternalReference>();
  pExternal->m_ResourceName = XString("Textures/Sky");
  auto* pSet2 = static_cast<XGraphSet*>(static_cast<IXGraphSet*>(XGraphSet::c_class.CreateInstance()));
  pSet2->AddRef();
  pSet2->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pGroup), "group");
  pSet2->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pShape), "shape");
  pSet2->AddGraph(&GUID_GraphicalResource, static_cast<IXSerializable*>(pExternal), "external");
  SaveSeed(strDir + "/group_shape.qeb", pSet2);
  // The strip is also saved as a root of its own. This has to happen before pShape is released,
  // because the strip hangs on the shape and has no separate Release here.
  SaveSeed(strDir + "/strip.qeb", pStrip);
  pSet2->Release();
  pGroup->Release();
  pShape->Release();
  pExternal->Release();

  // A group moved by a matrix over a platform shape: a shader instance with
  // a "deQuantValues" matrix uniform and a 16-bit position stream.
  XGroup* pPsGroup = Make<XGroup>();
  XMatrix* pMove = Make<XMatrix>();
  XMatrix43f move;
  move.SetTranslation(4.0f, 0.0f, 0.0f);
  pMove->SetMatrix(move);
  pPsGroup->m_pCore = pMove;
  XPsShape* pPsShape = Make<XPsShape>();
  XPsShaderInstance* pInstance = Make<XPsShaderInstance>();
  XUniformMatrix4f* pScale = Make<XUniformMatrix4f>();
  pScale->m_Name = XString("deQuantValues");
  pScale->m_Value.m11 = 2.0f;
  XUniformInstance* pUniform = Make<XUniformInstance>();
  pUniform->m_Contents = pScale;
  Append(pInstance, &XPsShaderInstance::m_Uniforms, pUniform);
  pUniform->Release();
  pPsShape->m_pShader = pInstance;
  XPsGeoSet* pPsSet = Make<XPsGeoSet>();
  XPsVertexDataSet* pPositions = Make<XPsVertexDataSet>();
  pPositions->m_PsParameterName = XString("aPosition");
  pPositions->m_Format = 0x1402;
  pPositions->m_Dimensions = 4;
  // 32 bytes hold four positions: four 16-bit components take 8 bytes each time.
  Fill<uint8_t>(&pPositions->m_Data, 32);
  Append(pPsSet, &XPsGeoSet::m_VertexData, pPositions);
  pPositions->Release();
  pPsShape->m_pGeometry = pPsSet;
  // The cast is needed for Append's template: m_Children belongs to XInteriorNode, and an XGroup
  // pointer would make the compiler deduce two different owner types.
  Append(static_cast<XInteriorNode*>(pPsGroup), &XInteriorNode::m_Children, pPsShape);
  pPsShape->Release();
  SaveSeed(strDir + "/platform_shape.qeb", pPsGroup);
  pPsGroup->Release();

  // Both helpers return an object with one reference, released here once its seed is written.
  XShaderProgLibraryFolder* pLibrary = MakeShaderLibrary();
  SaveSeed(strDir + "/shader_prog_library.qeb", pLibrary);
  pLibrary->Release();
  XGraphSet* pLevelSet = MakeLevelData();
  SaveSeed(strDir + "/level_data.qeb", pLevelSet);
  pLevelSet->Release();
  return 0;
}
