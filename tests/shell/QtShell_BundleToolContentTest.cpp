// The bundle tool's content steps on an RTG mesh: "compress" (the textures
// become DXT with their mip levels, also from numbered level files),
// "shaders" (platform shaders from a shader library) and the "paper" entry
// (a flip-book library with baked clips), and their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "tools/bundles/BootBundles.h"

namespace {

// One triangle under a material that shows "Stone.png".
const char* const kBundleToolTexturedRtg =
    "MATERIAL_LIST 1\nMATERIAL 0\nTEXTURE_FILENAME C:/art/Stone.png\nEND_MATERIAL_LIST\nHIERARCHY_LIST H 1\n"
    "0 t A\nrPiv: 0 0 0\nEND_HIERARCHY_LIST\nOBJECT_START A v3 n0 t0 p1\nUSES_MATERIAL 0\nVERTEX\n0 0 0 0\n"
    "1 1 0 0\n2 0 1 0\nCOLOR\n0 9 9 9 255\n1 9 9 9 255\n2 9 9 9 255\nPOLYGON\n0 v 0 1 2\nOBJECT_END\n";

// A PNG of a square of the side in one colour.
std::string BundleToolPng(uint32_t uSide, uint8_t uRed) {
  // Nothing guarantees that a caller has set up the class system: the constructor of
  // BundleToolData comes here before it creates any container itself. The call is repeated for
  // each picture, six times per BundleToolData.
  BootBundles::StartClasses();
  QebPtr<XImage> pImage;
  pImage.Attach(XImage::Create());
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->m_Width = pImage->m_Height = static_cast<uint16_t>(uSide);
  // Format and size have to be set before this, because the pixel buffer is laid out from them.
  pImage->AllocateLevels(true);
  // One step is one pixel of four bytes. The fourth byte, 200, is the alpha that the paper test
  // looks for again on its page; the first tells Stone.png (10) from the level files (250).
  for (uint32_t i = 0; i < pImage->GetDataSize(); i += 4) {
    uint8_t* p = pImage->GetWritableData() + i;
    p[0] = uRed;
    p[1] = 40;
    p[2] = 50;
    p[3] = 200;
  }
  uint8_t* pBuffer = nullptr;
  uint32_t uBytes = 0;
  EXPECT_EQ(WritePNGToMemory(pImage.Get(), &pBuffer, &uBytes), 0);
  // The length is passed along because PNG data contains zero bytes, at which a plain C string
  // would end. The copy has to be made before the buffer is freed.
  std::string strPng(reinterpret_cast<const char*>(pBuffer), uBytes);
  std::free(pBuffer);
  return strPng;
}

// Serializes one object, as the root of its own stream, into bytes that can stand in for a file on
// disk. The constructor below uses it for both the proper library and the wrong one.
std::vector<uint8_t> BundleToolWrite(IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  EXPECT_EQ(pWriter->WriteObject(pRoot, "root"), 0);
  // The writer is detached before the size is taken, so it can add nothing after the count.
  pWriter->SetStream(nullptr);
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  // The length comes from the stream's statistics and not from the buffer. The bytes are copied
  // because pStream, which owns the memory, ends with this function.
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

// The data folder of these tests: the RTG files, the pictures and level
// files below "Textures", a shader library and, as a wrong one, a graph set.
struct BundleToolData {
  // The keys are the exact paths under which a build asks for its sources, so a manifest in a test
  // can only name what is entered here.
  BundleToolData() {
    files["Models/Tex.rtg"] = kBundleToolTexturedRtg;
    // The same with its material named "Stone".
    std::string strNamed = kBundleToolTexturedRtg;
    // The 11 characters replaced are "MATERIAL 0" and its line break. The first match is the
    // definition in the material list; "USES_MATERIAL 0" holds the same text further down and
    // stays as it is, so the triangle still uses the material.
    strNamed.replace(strNamed.find("MATERIAL 0\n"), 11, "MATERIAL 0\nNAME Stone\n");
    files["Models/Named.rtg"] = strNamed;
    // The RTG text names C:/art/Stone.png, but the picture exists only below Textures, so it is
    // found only if the build puts its own folder in place of the one in the file.
    files["Textures/Stone.png"] = BundleToolPng(16, 10);
    // A full chain for a 16 x 16 picture, numbered from 1: i = 0 gives Stone_1.png with side 16,
    // then 8, 4 and 2, and i = 4 gives Stone_5.png with side 1.
    for (uint32_t i = 0; i < 5; ++i)
      files["Textures/Stone_" + std::to_string(i + 1) + ".png"] = BundleToolPng(16u >> i, 250);
    // The library folder is valid but has no shaders in it, which is enough for a test that wants
    // it read and accepted without warnings.
    QebPtr<XShaderLibraryFolder> pLibrary;
    pLibrary.Attach(XSNewContainer<XShaderLibraryFolder>());
    pLibrary->m_Name = "Lib";
    const std::vector<uint8_t> library = BundleToolWrite(static_cast<IXSerializable*>(pLibrary.Get()));
    files["Shaders/Lib.qeb"].assign(library.begin(), library.end());
    // A well-formed object of the wrong class. It gets past the reading, so its refusal is a
    // different one from that of a path that does not exist.
    QebPtr<XGraphSet> pSet = new XGraphSet();
    const std::vector<uint8_t> set = BundleToolWrite(pSet.Get());
    files["Shaders/NotALibrary.qeb"].assign(set.begin(), set.end());
  }
  // The returned function keeps a pointer to this object, so it may only be used while the object
  // lives. A path missing from the map answers false, which is how the tests play an unreadable
  // file.
  BootBundles::SourceReader Reader() {
    return [this](const std::string& strPath, std::string& rText) {
      // Noted before the lookup, so paths that were asked for in vain are listed too.
      asked.push_back(strPath);
      const auto it = files.find(strPath);
      if (it == files.end()) return false;
      rText = it->second;
      return true;
    };
  }
  // Builds one bundle from the manifest text; its log lines and bytes.
  // With a shader library's manifest, that library ("M.qeb") is built too.
  bool Build(const std::string& strManifest, std::string& strError, const std::string& strLibrary = "") {
    // The log and the bundle start afresh with every build, but the asked paths pile up over all
    // builds of one object. A test that counts them sees the earlier builds as well.
    log.clear();
    BootBundles::SetLog([this](const std::string& strLine) { log.push_back(strLine); });
    std::vector<BootBundles::File> built;
    std::vector<BootBundles::Manifest> manifests = {{"BundleStrings.qeb", "bundle A\n"},
                                                    {"A.bdl", strManifest}};
    // The library is listed after the bundle that uses it, so the tests also cover a build whose
    // manifests are not in order of use.
    if (!strLibrary.empty()) manifests.push_back({"M.qeb", strLibrary});
    const bool bOk = BootBundles::Build(manifests, Reader(), built, strError);
    // The log function set above points at this object. Taking it out again keeps a later build
    // from writing into an object that is gone.
    BootBundles::SetLog({});
    // Cleared even when the build failed, so a test can never read the bundle of an earlier build
    // by mistake.
    bundle.clear();
    for (const BootBundles::File& file : built)
      if (file.strName == "A.bdl") bundle = file.bytes;
    return bOk;
  }
  // Compares whole lines, so a test has to give the complete text, with the entry's name in front.
  bool Logged(const std::string& strLine) const {
    return std::find(log.begin(), log.end(), strLine) != log.end();
  }

  // Source path to file content; binary files are kept in strings too.
  std::map<std::string, std::string> files;
  // Every path the reader was asked for, in order and with repeats, found or not.
  std::vector<std::string> asked;
  std::vector<std::string> log;
  std::vector<uint8_t> bundle;
};

// The bundle read back: its first resource, as a mesh (null when it is none).
QebPtr<XMeshDescriptor> BundleToolMesh(const std::vector<uint8_t>& bytes) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  pReader->SetStream(pStream);
  IXSerializable* pRead = nullptr;
  EXPECT_EQ(pReader->ReadObject(&pRead, nullptr, 0), 0);
  pReader->SetStream(nullptr);
  QebPtr<XMeshDescriptor> pMesh;
  // Nothing has been acquired yet at this point, so there is nothing to release.
  if (pRead == nullptr) return pMesh;
  IXGraphSet* pSet = nullptr;
  // A successful QueryInterface hands out a reference of its own, which is why the set, the item
  // and the descriptor are each released further down, apart from pRead.
  if (SUCCEEDED(pRead->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pSet))) && pSet != nullptr) {
    IXUnknown* pItem = nullptr;
    IXBaseResourceDescriptor* pDescriptor = nullptr;
    if (SUCCEEDED(pSet->GetGraph(0, nullptr, &pItem, nullptr)) && pItem != nullptr &&
        SUCCEEDED(
            pItem->QueryInterface(IID_IXBaseResourceDescriptor, reinterpret_cast<void**>(&pDescriptor))) &&
        pDescriptor != nullptr) {
      auto* p = static_cast<XBaseResourceDescriptor*>(pDescriptor);
      // pMesh has to hold the mesh by itself here, since the descriptor, the item, the set and the
      // root are all released before the function returns. A resource of another class leaves it
      // null. Only index 0 is looked at, so with several entries the first one in the manifest is
      // returned.
      if (p->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) pMesh = static_cast<XMeshDescriptor*>(p);
      pDescriptor->Release();
    }
    if (pItem != nullptr) pItem->Release();
    pSet->Release();
  }
  pRead->Release();
  return pMesh;
}

// Every object of the class (or one derived from it) the mesh's root node
// reaches.
template <class T>
std::vector<T*> BundleToolReached(XMeshDescriptor* pMesh) {
  // The pointers collected are borrowed: they are good only as long as the caller keeps the mesh.
  // A null mesh or one without a root node gives an empty list, so a test should check the mesh
  // itself if it expects nothing to be found.
  std::vector<T*> found;
  if (pMesh == nullptr || pMesh->GetGraphSet() == nullptr) return found;
  IXUnknown* pRoot = nullptr;
  if (FAILED(pMesh->GetGraphSet()->GetGraphOfType(&GUID_MeshRootNode, 0, &pRoot)) || pRoot == nullptr)
    return found;
  // An explicit stack takes the place of recursion, so a deep graph cannot exhaust the call stack.
  std::vector<XContainer*> todo = {XContainerFromUnknown(pRoot)}, seen;
  while (!todo.empty()) {
    XContainer* p = todo.back();
    todo.pop_back();
    // Empty reference slots are pushed like the others and dropped here. The check against the
    // visited objects ends cycles and lists a shared object once, so the sizes the tests compare
    // count objects and not references.
    if (p == nullptr || std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
    seen.push_back(p);
    if (p->GetClass()->IsKindOf(&T::c_class)) found.push_back(static_cast<T*>(p));
    std::vector<XSRefSlot> refSlots;
    XSCollectRefSlots(p, refSlots);
    for (const XSRefSlot& slot : refSlots) todo.push_back(XSGetRefSlot(p, slot));
  }
  pRoot->Release();
  return found;
}

// Every image the mesh's root node reaches.
std::vector<XImage*> BundleToolImages(XMeshDescriptor* pMesh) { return BundleToolReached<XImage>(pMesh); }

TEST(QtShellBundleToolContentTest, CompressMakesAnRtgMeshsTexturesDxtAndLogsThemBeforeAndAfter) {
  BundleToolData data;
  std::string strError;
  ASSERT_TRUE(data.Build("rtg X Models/Tex.rtg compress 2\n", strError)) << strError;
  // Halving 16 x 16 down to 1 x 1 gives 16, 8, 4, 2 and 1, hence five levels.
  EXPECT_TRUE(data.Logged("X: image Stone.png: A8R8G8B8 16x16, 1 level(s) -> DXT5 16x16, 5 level(s)"));
  EXPECT_TRUE(data.Logged("X: 1 image(s) compressed at quality 2"));
  QebPtr<XMeshDescriptor> pMesh = BundleToolMesh(data.bundle);
  ASSERT_TRUE(pMesh);
  std::vector<XImage*> images = BundleToolImages(pMesh.Get());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->GetFormat(), XImage::kImageFormat_DXT5);
  // The data must be exactly the whole chain. DXT5 stores each 4 x 4 block in 16 bytes, and the
  // levels take 16, 4, 1, 1 and 1 blocks, so 23 blocks or 368 bytes.
  EXPECT_EQ(images[0]->GetDataSize(), images[0]->GetChainBytes());
  // Without "compress" the texture stays a reference resolved at load.
  ASSERT_TRUE(data.Build("rtg X Models/Tex.rtg\n", strError)) << strError;
  // The pointers in images belong to the mesh let go here and must not be used any more; the list
  // is collected anew below.
  pMesh = BundleToolMesh(data.bundle);
  ASSERT_TRUE(pMesh);
  EXPECT_TRUE(BundleToolImages(pMesh.Get()).empty());
}

// The RTG reader's shapes are of the opaque class, which a layer's
// transparent pass (the one the game's layers are drawn in) leaves out:
// "transparent" moves every shape and its shader to the transparent class,
// with or without a flattening before it, and nothing else of the graph.
TEST(QtShellBundleToolContentTest, TransparentPutsEveryShapeOfAnRtgMeshAndItsShaderInTheTransparentClass) {
  const struct {
    const char* pszEntry;
    // The value is the masked flags, not the class number: 2 is bit 1 alone, which is class 1
    // after shifting right by one, and 0 is the opaque class.
    uint32_t uClass;  // bits 1 and 2 of every shape and of its shader
    const char* pszLogged;
  } cases[] = {
      {"rtg X Models/Tex.rtg\n", 0u, nullptr},
      {"rtg X Models/Tex.rtg transparent\n", 2u, "X: 1 shape(s) of the transparent class"},
      {"rtg X Models/Tex.rtg flatten transparent\n", 2u, "X: 1 shape(s) of the transparent class"},
  };
  BundleToolData data;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszEntry);
    std::string strError;
    ASSERT_TRUE(data.Build(c.pszEntry, strError)) << strError;
    // The entry without the option has no line to look for.
    if (c.pszLogged != nullptr) {
      EXPECT_TRUE(data.Logged(c.pszLogged));
    }
    QebPtr<XMeshDescriptor> pMesh = BundleToolMesh(data.bundle);
    ASSERT_TRUE(pMesh);
    const std::vector<XShape*> shapes = BundleToolReached<XShape>(pMesh.Get());
    ASSERT_EQ(shapes.size(), 1u);
    for (const XShape* pShape : shapes) {
      EXPECT_EQ(pShape->m_Flags & 6u, c.uClass);
      ASSERT_NE(pShape->m_pShader, nullptr);
      // The class is checked before the cast on the next line, which checks nothing itself.
      ASSERT_TRUE(pShape->m_pShader->GetClass()->IsKindOf(&XShader::c_class));
      EXPECT_EQ(static_cast<const XShader*>(pShape->m_pShader)->m_Flags & 6u, c.uClass);
      // The shape's geometry is kept: its one triangle.
      EXPECT_NE(pShape->m_pGeometry, nullptr);
    }
  }
}

TEST(QtShellBundleToolContentTest, TwoEntriesOfOnePictureEachChangeTheirOwnCopy) {
  // A palettised and a compressed mesh of the same RTG file, in either
  // order: each compresses or palettises the picture as read from its file,
  // and the first one's picture stays as it made it.
  BundleToolData data;
  std::string strError;
  // Both entries name the same RTG file and so the same picture. Were the picture shared, the
  // second entry would find it already changed by the first.
  ASSERT_TRUE(data.Build("rtg P Models/Tex.rtg palettise 256\nrtg D Models/Tex.rtg compress 2\n", strError))
      << strError;
  EXPECT_TRUE(data.Logged("P: 1 images palettised to 256 colours"));
  // The state before the arrow is the proof: D still started from the A8R8G8B8 picture with one
  // level, although P had palettised it just before.
  EXPECT_TRUE(data.Logged("D: image Stone.png: A8R8G8B8 16x16, 1 level(s) -> DXT5 16x16, 5 level(s)"));
  // In this order D is the first resource, the one that BundleToolMesh returns, so its picture can
  // be examined after P has run.
  ASSERT_TRUE(data.Build("rtg D Models/Tex.rtg compress 2\nrtg P Models/Tex.rtg palettise 256\n", strError))
      << strError;
  EXPECT_TRUE(data.Logged("P: 1 images palettised to 256 colours"));
  QebPtr<XMeshDescriptor> pMesh = BundleToolMesh(data.bundle);
  ASSERT_TRUE(pMesh);
  ASSERT_STREQ(pMesh->GetId(), "D");
  std::vector<XImage*> images = BundleToolImages(pMesh.Get());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->GetFormat(), XImage::kImageFormat_DXT5);
  EXPECT_EQ(images[0]->m_MipLevels, 5u);
}

TEST(QtShellBundleToolContentTest, LevelFilesBuildTheImageNamedLikeThem) {
  BundleToolData data;
  std::string strError;
  // Only the first level file is named; the others have to be found by counting up its number.
  ASSERT_TRUE(data.Build("rtg X Models/Tex.rtg levels Textures/Stone_1.png compress\n", strError))
      << strError;
  // The first and the last of the five files stand for the whole chain.
  for (const char* pszLevel : {"Textures/Stone_1.png", "Textures/Stone_5.png"})
    EXPECT_NE(std::find(data.asked.begin(), data.asked.end(), pszLevel), data.asked.end()) << pszLevel;
  QebPtr<XMeshDescriptor> pMesh = BundleToolMesh(data.bundle);
  std::vector<XImage*> images = BundleToolImages(pMesh.Get());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->GetFormat(), XImage::kImageFormat_DXT5);
  EXPECT_EQ(images[0]->m_MipLevels, 5u);
}

TEST(QtShellBundleToolContentTest, ThePaperEntryGivesTheMeshACompleteFlipBookLibrary) {
  BundleToolData data;
  std::string strError;
  ASSERT_TRUE(data.Build("rtg X Models/Tex.rtg\nclip X Settle 1.0\npaper X\n", strError)) << strError;
  EXPECT_TRUE(data.Logged("X: 1 paper node(s) (A)")) << (data.log.empty() ? "" : data.log.back());
  // The clip's length of 1.0 becomes 30 frames.
  EXPECT_TRUE(data.Logged("X: paper clip Settle, 30 frames"));
  QebPtr<XMeshDescriptor> pMesh = BundleToolMesh(data.bundle);
  ASSERT_TRUE(pMesh);
  XPaperClipLibrary* pLibrary = pMesh->GetPaperClipLibrary();
  ASSERT_NE(pLibrary, nullptr);
  EXPECT_EQ(pLibrary->m_Status, kPaperLib_Complete);
  EXPECT_EQ(XSListCount(pLibrary->m_PaperClips), 1u);
  // The mesh's picture was read for the page (not left a reference for
  // the load): one frame, the 16 x 16 stone inside its border of 2, on a
  // page cropped to 32 x 32.
  EXPECT_EQ(pLibrary->m_NumTexFrames, 1u);
  const auto* pShader = static_cast<const XSimpleShader*>(pLibrary->m_Shader);
  ASSERT_NE(pShader, nullptr);
  // Asserted before entry 0 is read, so an empty list stops the test instead of being indexed.
  ASSERT_EQ(XSListCount(pShader->m_TextureStages), 1u);
  const XImage* pPage = static_cast<const XTextureMap*>(XSListEntry(pShader->m_TextureStages, 0))->m_Texture;
  ASSERT_NE(pPage, nullptr);
  EXPECT_EQ(pPage->m_Width, 32u);
  EXPECT_EQ(pPage->m_Height, 32u);
  ASSERT_TRUE(pPage->HasValidLevel0());
  const uint8_t* pPixels = pPage->GetData() + pPage->GetOffset(0);
  // The stride is the length of a row in bytes and a pixel has four. With rows of 32 x 4 = 128
  // bytes, texel (17, 17) lies 17 x 128 + 68 = 2244 bytes in.
  const auto texel = [&](uint32_t x, uint32_t y) { return pPixels + y * pPage->GetStride(0) + x * 4; };
  // With a border of 2 the picture covers texels 2 to 2 + 16 - 1 = 17 both ways. Its first and
  // last corner carry the alpha of 200 from BundleToolPng, while the texels diagonally next to
  // them, at 1 and 18, are border with alpha 0.
  EXPECT_EQ(texel(2, 2)[3], 200);
  EXPECT_EQ(texel(17, 17)[3], 200);
  EXPECT_EQ(texel(1, 1)[3], 0);
  EXPECT_EQ(texel(18, 18)[3], 0);
}

TEST(QtShellBundleToolContentTest, ShadersComeFromALibraryAndWhatCannotBeReplacedIsLogged) {
  BundleToolData data;
  std::string strError;
  ASSERT_TRUE(data.Build("rtg X Models/Tex.rtg shaders Shaders/Lib.qeb\n", strError)) << strError;
  // Lib.qeb holds no shader at all, and that alone counts neither as a warning nor as an error.
  EXPECT_TRUE(data.Logged("X: shaders of Shaders/Lib.qeb: 0 warning(s), 0 error(s)"));
}

// Every platform shader of a graph, as "<name>:<programs>:<picture size>".
std::string BundleToolPlatformShaders(XContainer* pRoot) {
  // Walks the graph like BundleToolReached, but from a given container, and writes text so that
  // one comparison covers name, programs and picture. A graph without platform shaders gives an
  // empty string.
  std::string strFound;
  std::vector<XContainer*> todo = {pRoot}, seen;
  while (!todo.empty()) {
    XContainer* p = todo.back();
    todo.pop_back();
    if (p == nullptr || std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
    seen.push_back(p);
    if (p->GetClass()->IsKindOf(&XPsShaderInstance::c_class)) {
      auto* pShader = static_cast<XPsShaderInstance*>(p);
      strFound += std::string(pShader->m_Name.c_str()) + ":";
      // The programs are joined with "+" in the order of the list, as in
      // "Stone:V.Vert+F.Frag:16x16 ".
      QebArray* pPrograms = pShader->m_Prototype ? pShader->m_Prototype->m_Programs : nullptr;
      for (uint32_t i = 0; i < XSListCount(pPrograms); ++i)
        strFound += std::string(i ? "+" : "") +
                    static_cast<XPsProgReference*>(XSListEntry(pPrograms, i))->m_Name.c_str();
      strFound += ":";
      for (uint32_t i = 0; i < XSListCount(pShader->m_Textures); ++i) {
        auto* pReference = static_cast<XPsTextureReference*>(XSListEntry(pShader->m_Textures, i));
        // A texture without a picture adds nothing. The sizes of several pictures would follow
        // each other without a separator; the tests here have one per shader.
        XImage* pImage = pReference->m_TextureMap ? pReference->m_TextureMap->m_Texture : nullptr;
        if (pImage != nullptr)
          strFound += std::to_string(pImage->m_Width) + "x" + std::to_string(pImage->m_Height);
      }
      // The closing space is part of the result, and the expected strings have to include it.
      strFound += " ";
      // What a platform shader refers to is not walked, since everything wanted from it has been
      // read.
      continue;
    }
    std::vector<XSRefSlot> refSlots;
    XSCollectRefSlots(p, refSlots);
    for (const XSRefSlot& slot : refSlots) todo.push_back(XSGetRefSlot(p, slot));
  }
  return strFound;
}

TEST(QtShellBundleToolContentTest, AMaterialNamedLikeALibraryShaderIsDrawnWithTheLibrarysCopy) {
  // A material takes the shader named like it directly in the library's
  // root (M|Stone); one in a folder, or another name, is not its.
  const struct {
    const char* pszLibrary;
    const char* pszRtg;
    // How many shapes take a shader of the library: 1 or 0, as the model has a single shape.
    uint32_t uNamed;
  } cases[] = {
      {"shader Stone V.Vert F.Frag\n", "Models/Named.rtg", 1},
      {"shader Env|Stone V.Vert F.Frag\n", "Models/Named.rtg", 0},
      {"shader Grass V.Vert F.Frag\nshader Stone V2.Vert F2.Frag\n", "Models/Named.rtg", 1},
      {"shader Stone V.Vert F.Frag\n", "Models/Tex.rtg", 0},
  };
  BundleToolData data;
  for (const auto& c : cases) {
    std::string strError;
    ASSERT_TRUE(data.Build(std::string("rtg X ") + c.pszRtg + " shaders M.qeb\n", strError, c.pszLibrary))
        << strError;
    EXPECT_TRUE(data.Logged("X: " + std::to_string(c.uNamed) + " shape(s) name a shader of M.qeb"))
        << c.pszLibrary;
    EXPECT_TRUE(data.Logged("X: shaders of M.qeb: 0 warning(s), 0 error(s)")) << c.pszLibrary;
    // The library is read from the build, never asked of the sources.
    EXPECT_EQ(std::count(data.asked.begin(), data.asked.end(), "M.qeb"), 0);
    QebPtr<XMeshDescriptor> pMesh = BundleToolMesh(data.bundle);
    ASSERT_TRUE(pMesh) << c.pszLibrary;
    const std::string strShaders = BundleToolPlatformShaders(pMesh->GetGraphRootNode());
    // The copy has the library's programs, the model's name and its 16 x 16
    // picture (the library's own is 2 x 2).
    const std::string strPrograms =
        std::string(c.pszLibrary).find("V2") != std::string::npos ? "V2.Vert+F2.Frag" : "V.Vert+F.Frag";
    // In the row that lists Grass first, V2.Vert and F2.Frag show that the shader was chosen by
    // its name and not by its place. Where no name fits, no platform shader may appear at all.
    EXPECT_EQ(strShaders, c.uNamed ? "Stone:" + strPrograms + ":16x16 " : "") << c.pszLibrary;
  }
}

TEST(QtShellBundleToolContentTest, BadShaderLibrariesAreRefusedWithTheirLineAndReason) {
  const struct {
    const char* pszLibrary;
    const char* pszError;
  } cases[] = {
      {"shader Stone V.Vert\n", "M.qeb.txt: line 1: \"shader\" takes 3 word(s)"},
      {"shader A|B V.Vert F.Frag\nshader A|B V.Vert F.Frag\n",
       "M.qeb.txt: line 2: the shader A|B is given twice"},
      {"shader A||B V.Vert F.Frag\n", "M.qeb.txt: line 1: the shader path A||B has an empty name"},
      {"shader |B V.Vert F.Frag\n", "M.qeb.txt: line 1: the shader path |B has an empty name"},
      {"shader B| V.Vert F.Frag\n", "M.qeb.txt: line 1: the shader path B| has an empty name"},
      {"shader B V.Vert F.Frag\nvertex X.Vert Shaders/X.vert\n",
       "M.qeb.txt: line 2: \"vertex\" does not belong with the entries above"},
  };
  BundleToolData data;
  for (const auto& c : cases) {
    std::string strError;
    // The bundle's own manifest is sound and has no "shaders" step, so the refusal can only come
    // from the library's text, even though no mesh uses it.
    EXPECT_FALSE(data.Build("rtg X Models/Named.rtg\n", strError, c.pszLibrary)) << c.pszLibrary;
    // Compared in full, line number included. Lines count from 1 within the library's own
    // manifest, so a repeated shader is reported at its second mention.
    EXPECT_EQ(strError, c.pszError) << c.pszLibrary;
  }
}

TEST(QtShellBundleToolContentTest, BadContentStepsAreRefusedWithTheirLineAndReason) {
  // The rows cover option names, argument counts, values, files and the order of entries. An
  // option's name is not taken as an argument: "levels compress" fails for want of a file.
  // "compress 9" has a fitting count and is refused for its value.
  const struct {
    const char* pszText;
    const char* pszError;
  } cases[] = {
      {"rtg X Models/Tex.rtg squash\n", "A.bdl.txt: line 1: unknown rtg option \"squash\""},
      {"rtg X Models/Tex.rtg compress 2 3\n",
       "A.bdl.txt: line 1: the rtg option \"compress\" takes 0 to 1 argument(s)"},
      {"rtg X Models/Tex.rtg compress 9\n",
       "A.bdl.txt: line 1: X: the compression quality \"9\" is not 1, 2, 3 or 4"},
      {"rtg X Models/Tex.rtg levels\n", "A.bdl.txt: line 1: the rtg option \"levels\" takes 1 argument(s)"},
      {"rtg X Models/Tex.rtg levels compress\n",
       "A.bdl.txt: line 1: the rtg option \"levels\" takes 1 argument(s)"},
      {"rtg X Models/Tex.rtg levels Textures/Stone.png compress\n",
       "A.bdl.txt: line 1: X: the level file Textures/Stone.png is not named <name>_1.<extension>"},
      {"rtg X Models/Tex.rtg levels Textures/Stone_1.png\n",
       "A.bdl.txt: line 1: the level files Textures/Stone_1.png belong to a \"compress\" after them"},
      {"rtg X Models/Tex.rtg shaders Shaders/None.qeb\n",
       "A.bdl.txt: line 1: X: the shader library Shaders/None.qeb cannot be read"},
      {"rtg X Models/Tex.rtg shaders Shaders/NotALibrary.qeb\n",
       "A.bdl.txt: line 1: X: the shader library Shaders/NotALibrary.qeb holds no shader library folder"},
      {"paper X\n", "A.bdl.txt: line 1: the paper entry names no mesh above it (X)"},
      {"paper\n", "A.bdl.txt: line 1: \"paper\" takes 1 word(s)"},
      {"rtg X Models/Tex.rtg\npaper X\n", "A.bdl.txt: line 2: the mesh X has no clip to make paper clips of"},
      {"rtg X Models/Tex.rtg\nclip X Go 1\npaper X\npaper X\n",
       "A.bdl.txt: line 4: the mesh X is made paper of twice"},
  };
  BundleToolData data;
  for (const auto& c : cases) {
    std::string strError;
    // One data object serves all rows, since a refused build leaves the source files as they were.
    EXPECT_FALSE(data.Build(c.pszText, strError)) << c.pszText;
    EXPECT_EQ(strError, c.pszError) << c.pszText;
  }
}

}  // namespace
