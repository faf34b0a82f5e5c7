// The conversion of flat textured meshes to a paper-clip library's nodes:
// image gathering, page packing and cropping, node entries, the shader and
// the library's registration. The graph is walked by a small visitor of the
// test's own that reports what it meets the way node methods do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XSAuxTestSupport.h"
#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsaux/XConvertToPaperAnimAction.h"
#include "qeb/xsaux/XSAuxHold.h"

namespace {

using Paper = XConvertToPaperAnimAction;

// Images and groups as node methods report them; a shape's images are
// those of its shader's first texture stage.
HRESULT PaperWalk(Paper* pAction, XContainer* p, void* pContext) {
  // A stage may have no texture; the walk passes its null pointer on and ends here.
  if (p == nullptr) return S_OK;
  if (p->GetClass()->IsKindOf(&XImage::c_class)) {
    pAction->CollectImage(static_cast<XImage*>(p));
  } else if (p->GetClass()->IsKindOf(&XGroup::c_class)) {
    // The group is reported before its children, and a shape before its images, because an image
    // is filed under the record opened last. In the opposite order it would land in the record of
    // an earlier group.
    pAction->NoteGroup(static_cast<XGroup*>(p));
    QebArray* pChildren = static_cast<XGroup*>(p)->m_Children;
    for (uint32_t i = 0; i < XSListCount(pChildren); ++i) PaperWalk(pAction, XSListEntry(pChildren, i), pContext);
  } else if (p->GetClass()->IsKindOf(&XShape::c_class)) {
    auto* pShape = static_cast<XShape*>(p);
    pAction->NoteShape(pShape);
    if (pShape->m_pShader != nullptr) {
      // The cast to XSimpleShader is unchecked, so the walk is only for graphs whose shapes carry
      // simple shaders, as PaperQuad builds them.
      QebArray* pStages = static_cast<XSimpleShader*>(pShape->m_pShader)->m_TextureStages;
      for (uint32_t i = 0; i < XSListCount(pStages); ++i)
        PaperWalk(pAction, static_cast<XTextureMap*>(XSListEntry(pStages, i))->m_Texture, pContext);
    }
  }
  return S_OK;
}

// A w x h image whose pixels are all the value (one reference).
XImage* PaperImage(const char* pszName, uint32_t w, uint32_t h, uint8_t uValue = 0x40,
                   int32_t iFormat = XImage::kImageFormat_A8R8G8B8) {
  auxtest::StartTools();
  XImage* p = XImage::Create();
  p->m_Name = pszName;
  p->m_Format = iFormat;
  p->m_Width = static_cast<uint16_t>(w);
  p->m_Height = static_cast<uint16_t>(h);
  p->AllocateLevels(true);
  // Each byte gets the same value, so a 32-bit pixel filled with 0x40 reads as 0x40404040, alpha
  // included, whatever the channel order.
  if (p->GetDataSize() != 0) std::memset(p->GetWritableData(), uValue, p->GetDataSize());
  return p;
}

XGroup* PaperGroup(const char* pszName) {
  auto* p = auxtest::New<XGroup>();
  p->m_Name = pszName;
  return p;
}

// Adds the child to the parent, which takes the test's reference.
template <class T>
T* Under(XGroup* pParent, T* pChild) {
  auxtest::AddChild(pParent, pChild);
  // From here the parent holds the child, so the returned pointer is borrowed and good only while
  // the parent keeps it.
  pChild->Release();
  return pChild;
}

// An indexed quad (two triangles) facing z or, when bFacingX, x, with a
// shader whose first stage shows the images (each gets a stage).
XShape* PaperQuad(const std::vector<XImage*>& images, bool bFacingX = false,
                  std::vector<XCoord2f> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
  auto* pSet = auxtest::New<XIndexedTriangleSet>();
  auto* pCoords = auxtest::New<XCoord3fSet>();
  const std::vector<XCoord3f> flat = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<XCoord3f> points = flat;
  // Exchanging x and z turns the quad into the plane x = 0: corner 2 moves from (1, 1, 0) to (0,
  // 1, 1).
  if (bFacingX)
    for (XCoord3f& c : points) c = {0, c.y, c.x};
  auxtest::Write(&pCoords->m_Coord, points);
  // Plain assignment hands over the reference from New, so this set is not released here. The same
  // holds for the other sets, the geometry and the shader.
  pSet->m_pCoordSet = pCoords;
  auto* pUV = auxtest::New<XTexCoord2fSet>();
  auxtest::Write(&pUV->m_TexCoord, uvs);
  pSet->m_pTexCoordSet = pUV;
  auto* pIndex = auxtest::New<XIndexSet>();
  // Triangles 0-1-2 and 0-2-3 share corners 0 and 2, so a node made from the quad has six
  // vertices, with corner 2 at places 2 and 4.
  auxtest::Write(&pIndex->m_Index, std::vector<uint16_t>{0, 1, 2, 0, 2, 3});
  pSet->m_pIndexSet = pIndex;
  pSet->m_PrimitiveCount = 2;
  auto* pShader = auxtest::New<XSimpleShader>();
  for (XImage* pImage : images) {
    auto* pMap = auxtest::New<XOglTextureMap>();
    pMap->m_Texture = pImage;  // takes the caller's reference
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pMap)));
    // The stage list holds its own reference, unlike the plain assignments around it, so the one
    // from New is given back.
    pMap->Release();
  }
  auto* pShape = auxtest::New<XShape>();
  pShape->m_pGeometry = pSet;
  pShape->m_pShader = pShader;
  return pShape;
}

// A group holding one quad per image.
XGroup* PaperPieces(const std::vector<XImage*>& images) {
  // The references of the images pass to their texture maps. A test that releases an image itself,
  // or needs it after the graph is gone, has to add a reference first.
  XGroup* pRoot = PaperGroup("Root");
  for (size_t i = 0; i < images.size(); ++i) {
    XGroup* pPiece = Under(pRoot, PaperGroup(("Piece" + std::to_string(i)).c_str()));
    Under(pPiece, PaperQuad({images[i]}));
  }
  return pRoot;
}

Paper* PaperAction() { return auxtest::NewAction<Paper>(); }

struct Placed {
  std::string name;
  uint32_t x, y;
  // The defaulted comparison lets EXPECT_EQ compare whole lists of placements, order included.
  bool operator==(const Placed&) const = default;
};

// Lists the sub textures in the order they were placed, which is also the order of the texture
// frame numbers.
std::vector<Placed> PlacedOf(const Paper* pAction) {
  std::vector<Placed> out;
  const Paper::TexturePage& page = pAction->GetTexturePage();
  for (uint32_t j = 0; j < page.NumSubTextures; ++j)
    out.push_back({page.aSubTextures[j].pImage->m_Name.c_str(), page.aSubTextures[j].x, page.aSubTextures[j].y});
  return out;
}

TEST(XConvertToPaperAnimActionTest, StartsWithTheDefaultPageAndCapsItsSize) {
  Paper* pAction = PaperAction();
  EXPECT_EQ(pAction->GetTexturePage().Width, 64u);
  EXPECT_EQ(pAction->GetTexturePage().Height, 128u);
  EXPECT_EQ(pAction->GetBorder(), 2u);
  EXPECT_EQ(pAction->GetPass(), 0u);
  EXPECT_EQ(pAction->GetLibrary(), nullptr);
  QebAssertCapture capture;
  // 5000 is above the limit, so the width becomes 4096 and one report is made. The count is read
  // before the null Apply, which adds a report of its own.
  pAction->SetPageWidth(5000);
  pAction->SetPageHeight(256);
  pAction->SetBorder(1);
  EXPECT_EQ(pAction->GetTexturePage().Width, 4096u);
  EXPECT_EQ(pAction->GetTexturePage().Height, 256u);
  EXPECT_EQ(pAction->GetBorder(), 1u);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_EQ(pAction->Apply(nullptr), E_POINTER);
  EXPECT_TRUE(capture.HasExpression("(pCtr!=0) && \"PaperAnimAction getting applied to a null container\""));
  pAction->Release();
}

TEST(XConvertToPaperAnimActionTest, ImagesAreHeldOncePerNameAndAtMostThirtyTwo) {
  std::vector<XImage*> images;
  // 33 names exceed the limit by one, and the image added after them repeats img3. Being 2 x 2, it
  // can be told from the first img3, which is 1 x 1.
  for (int i = 0; i < 33; ++i) images.push_back(PaperImage(("img" + std::to_string(i)).c_str(), 1, 1));
  images.push_back(PaperImage("img3", 2, 2));  // the same name as an earlier one
  XGroup* pRoot = PaperPieces(images);
  Paper* pAction = PaperAction();
  QebAssertCapture capture;
  pAction->Convert(pRoot, &PaperWalk, nullptr);
  EXPECT_EQ(pAction->GetNumImages(), 32u);
  EXPECT_TRUE(capture.HasExpression("(m_NumImages<kMaxImages) && \"Too many images in the graph\""));
  for (uint32_t i = 0; i < 32; ++i) EXPECT_NE(pAction->GetImage(i)->m_Width, 2u) << i;
  // Entries are counted by group, not by image: all 34 pieces get one, also those whose image was
  // refused or repeated.
  EXPECT_EQ(pAction->GetEntryCount(), 34u);
  pAction->Release();
  pRoot->Release();
}

struct FitCase {
  const char* pszName;
  std::vector<std::pair<uint32_t, uint32_t>> sizes;  // visiting order
  std::vector<Placed> placed;
  const char* pszReport;  // null: no report
};

TEST(XConvertToPaperAnimActionTest, ImagesArePlacedLargestFirstAtTheFirstFreeSpot) {
  // The page is 64 x 128 with a border of 2 on each side, so 60 x 124 fills it and leaves nothing
  // for the second image, while 61 + 4 = 65 is too wide. In the last case 30 x 30 goes first and
  // takes 34 x 34. The two images of area 100 follow in visiting order: i0 takes 14 x 14 at (34,
  // 0), and i1, 24 wide with its borders, does not fit at x = 48 and goes below i0, to y = 14.
  const FitCase kCases[] = {
      {"a bordered image fills the page exactly", {{60, 124}, {1, 1}}, {{"i0", 0, 0}},
       "bFoundArea && \"Couldn't find space in the texture page for the sub texture.\""},
      {"one texel too wide", {{61, 124}, {1, 1}}, {{"i1", 0, 0}},
       "(ImageWidth <= m_TexturePage.Width) && \"Texture too big to fix into a texture page\""},
      {"taller than the page", {{4, 200}, {1, 1}}, {{"i1", 0, 0}},
       "(ImageHeight <= m_TexturePage.Height) && \"Texture too big to fix into a texture page\""},
      {"equal areas keep their order", {{10, 10}, {20, 5}, {30, 30}}, {{"i2", 0, 0}, {"i0", 34, 0}, {"i1", 34, 14}},
       nullptr},
  };
  for (const FitCase& c : kCases) {
    SCOPED_TRACE(c.pszName);
    std::vector<XImage*> images;
    for (size_t i = 0; i < c.sizes.size(); ++i)
      images.push_back(PaperImage(("i" + std::to_string(i)).c_str(), c.sizes[i].first, c.sizes[i].second));
    XGroup* pRoot = PaperPieces(images);
    Paper* pAction = PaperAction();
    QebAssertCapture capture;
    pAction->Convert(pRoot, &PaperWalk, nullptr);
    EXPECT_EQ(PlacedOf(pAction), c.placed);
    if (c.pszReport != nullptr)
      EXPECT_TRUE(capture.HasExpression(c.pszReport));
    else
      EXPECT_EQ(capture.Count(), 0u);
    pAction->Release();
    pRoot->Release();
  }
}

// An image that found no place in the page has no texture frame: the node
// that shows it is reported and keeps frame 0, the others find theirs.
TEST(XConvertToPaperAnimActionTest, ANodeWhoseImageFoundNoPlaceIsReportedAndTheOthersFindTheirFrames) {
  // By area the order is wide, tall, small. The first needs 61 + 4 = 65 texels and is refused,
  // tall takes 12 x 12 at the origin, and small comes next at x = 12.
  XGroup* pRoot = PaperPieces({PaperImage("small", 4, 4), PaperImage("wide", 61, 4), PaperImage("tall", 8, 8)});
  Paper* pAction = PaperAction();
  QebAssertCapture capture;
  pAction->Convert(pRoot, &PaperWalk, nullptr);
  EXPECT_TRUE(capture.HasExpression("0 && \"The sub texture was not found in the texture page\""));
  ASSERT_EQ(PlacedOf(pAction), (std::vector<Placed>{{"tall", 0, 0}, {"small", 12, 0}}));
  XPaperClipLibrary* pLibrary = pAction->GetLibrary();
  ASSERT_NE(pLibrary, nullptr);
  ASSERT_EQ(XSListCount(pLibrary->m_PaperNodes), 3u);
  // The nodes are in visiting order, the frames in placing order: tall has frame 0 and small frame
  // 1. The 0 of wide is the same number as tall's frame, so only the report tells the two apart.
  const uint8_t kFrames[] = {1, 0, 0};  // small, wide (none found), tall
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<const XPaperNode*>(XSListEntry(pLibrary->m_PaperNodes, i))->m_TextureFrameID, kFrames[i])
        << i;
  EXPECT_EQ(pLibrary->m_NumTexFrames, 2u);
  pAction->Release();
  pRoot->Release();
}

uint32_t PaperPixel(const XImage* p, uint32_t x, uint32_t y) {
  uint32_t u = 0;
  // Copies four bytes, so it fits 32-bit images only. On a little-endian machine the first byte is
  // the lowest: 11 11 11 FF reads as 0xFF111111.
  std::memcpy(&u, p->GetData() + p->GetOffset(0) + y * p->GetStride(0) + x * 4, 4);
  return u;
}

TEST(XConvertToPaperAnimActionTest, ThePageHoldsEachImageInsideItsBorderAndWidensRgb) {
  XImage* pRgb = PaperImage("rgb", 3, 2, 0x11, XImage::kImageFormat_R8G8B8);
  XImage* pArgb = PaperImage("argb", 2, 2, 0x22);
  pArgb->AddRef();  // kept to compare
  XImage* pWrong = PaperImage("a8", 2, 2, 0x33, XImage::kImageFormat_A8);
  pRgb->AddRef();
  XGroup* pRoot = PaperPieces({pRgb, pArgb, pWrong});
  Paper* pAction = PaperAction();
  QebAssertCapture capture;
  pAction->Convert(pRoot, &PaperWalk, nullptr);
  EXPECT_TRUE(capture.HasExpression(
      "(pSubImg->GetFormat()==kImageFormat_A8R8G8B8) && \"The Source texture must be 32-bit RGBA8888\""));
  // The conversion changes the source image itself: its 3 x 2 pixels now take 24 bytes, and each
  // has alpha 255 after its three bytes of 0x11.
  EXPECT_EQ(pRgb->GetFormat(), XImage::kImageFormat_A8R8G8B8);
  EXPECT_EQ(pRgb->GetDataSize(), 3u * 2u * 4u);
  EXPECT_EQ(PaperPixel(pRgb, 2, 1), 0xFF111111u);
  XImage* pPage = pAction->GetPageImage();
  ASSERT_NE(pPage, nullptr);
  EXPECT_EQ(std::string(pPage->m_Name.c_str()), "PaperAnimTexPage");
  EXPECT_EQ(pPage->GetFormat(), XImage::kImageFormat_A8R8G8B8);
  // rgb (area 6) comes first at (0, 0), then argb at (7, 0), then the a8
  // image's block, left empty.
  EXPECT_EQ(PlacedOf(pAction), (std::vector<Placed>{{"rgb", 0, 0}, {"argb", 7, 0}, {"a8", 13, 0}}));
  // With the block at (0, 0) and a border of 2, the pixels lie at x 2 to 4 and y 2 to 3; these two
  // are the first and the last.
  EXPECT_EQ(PaperPixel(pPage, 2, 2), 0xFF111111u);
  EXPECT_EQ(PaperPixel(pPage, 4, 3), 0xFF111111u);
  EXPECT_EQ(PaperPixel(pPage, 5, 2), 0u);   // right border
  EXPECT_EQ(PaperPixel(pPage, 2, 1), 0u);   // upper border
  // The crop keeps the used extent: 17 x 4 rounded up.
  EXPECT_EQ(pPage->m_Width, 32u);
  // The last block starts at 13 and its image ends at 13 + 2 + 2 = 17, so the width becomes 32.
  // The height, 2 + 2 = 4, is a power of two already, and the border below the images is not kept.
  EXPECT_EQ(pPage->m_Height, 4u);
  EXPECT_EQ(PaperPixel(pPage, 1, 2), 0u);   // left border
  // This block starts at x = 7, so its pixels begin at 7 + 2 = 9 and end at 10.
  EXPECT_EQ(PaperPixel(pPage, 9, 2), 0x22222222u);
  EXPECT_EQ(PaperPixel(pPage, 10, 3), 0x22222222u);
  EXPECT_EQ(PaperPixel(pPage, 15, 2), 0u);  // the refused image
  pRgb->Release();
  pArgb->Release();
  pAction->Release();
  pRoot->Release();
}

struct CropCase {
  uint32_t w, h;  // one image: the used extent ends at its far edge, w + border
  uint32_t uCropW, uCropH;
  // Defaults to the page size that the action starts with, so only the last case names its own.
  uint32_t uPageW = 64, uPageH = 128;
};

TEST(XConvertToPaperAnimActionTest, ThePageIsCroppedToThePowersOfTwoAroundItsUsedExtent) {
  // 38 + 2 = 40 rounds up to 64 and 68 + 2 = 70 to 128; 31 + 2 = 33 just misses 32; 1 + 2 = 3
  // gives 4. In the fourth case 62 and 126 keep the full page. The last case starts from a page of
  // 128 x 64 and is halved in width only.
  const CropCase kCases[] = {{38, 68, 64, 128}, {31, 31, 64, 64}, {1, 1, 4, 4}, {60, 124, 64, 128}, {60, 60, 64, 64, 128, 64}};
  for (const CropCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    XGroup* pRoot = PaperPieces({PaperImage("only", c.w, c.h, 0x7F)});
    Paper* pAction = PaperAction();
    pAction->SetPageWidth(c.uPageW);
    pAction->SetPageHeight(c.uPageH);
    pAction->Convert(pRoot, &PaperWalk, nullptr);
    XImage* pPage = pAction->GetPageImage();
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->m_Width, c.uCropW);
    EXPECT_EQ(pPage->m_Height, c.uCropH);
    EXPECT_TRUE(pPage->HasValidLevel0());
    // A single image is bordered like any other.
    EXPECT_EQ(PaperPixel(pPage, 0, 0), 0u);
    EXPECT_EQ(PaperPixel(pPage, 2, 2), 0x7F7F7F7Fu);
    // The image covers 2 to 1 + w across and 2 to 1 + h down; for a 1 x 1 image this is the same
    // pixel as the one before.
    EXPECT_EQ(PaperPixel(pPage, 1 + c.w, 1 + c.h), 0x7F7F7F7Fu);
    EXPECT_EQ(PaperPixel(pPage, 1, 1 + c.h), 0u);
    XPaperClipLibrary* pLibrary = pAction->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    EXPECT_EQ(pLibrary->m_NumTexFrames, 1u);
    const auto frames = auxtest::Read<XCoord4f>(pLibrary->m_FrameUVs);
    ASSERT_EQ(frames.size(), 1u);
    // x and y give the image's start inside its border, z and w its size, not its far corner. A 1
    // x 1 image on a 4 x 4 page has (0.5, 0.5, 0.25, 0.25). The divisor is the cropped size; with
    // the size before the crop the frames would miss their images.
    EXPECT_FLOAT_EQ(frames[0].x, 2.0f / c.uCropW);
    EXPECT_FLOAT_EQ(frames[0].y, 2.0f / c.uCropH);
    EXPECT_FLOAT_EQ(frames[0].z, static_cast<float>(c.w) / c.uCropW);
    EXPECT_FLOAT_EQ(frames[0].w, static_cast<float>(c.h) / c.uCropH);
    pAction->Release();
    pRoot->Release();
  }
}

XPaperNode* PaperNodeAt(XPaperClipLibrary* pLibrary, uint32_t i) {
  return static_cast<XPaperNode*>(XSListEntry(pLibrary->m_PaperNodes, i));
}

TEST(XConvertToPaperAnimActionTest, GroupsBecomeNodesFromTheirFirstShapeAndLocatorsStayEmpty) {
  for (bool bFacingX : {false, true}) {
    SCOPED_TRACE(bFacingX ? "facing x" : "facing z");
    XGroup* pRoot = PaperGroup("Root");
    XGroup* pBody = Under(pRoot, PaperGroup("Body"));
    // The coordinates -0.5 and 1.5 lie outside 0 to 1 and come back below as 0 and 1, while 0.25
    // passes unchanged.
    Under(pBody, PaperQuad({PaperImage("body", 8, 8)}, bFacingX, {{-0.5f, 0}, {1.5f, 0}, {1, 1}, {0, 0.25f}}));
    // Faces the other way, like Head's quad, so that the axis shows which shape decided it.
    Under(pBody, PaperQuad({PaperImage("spare", 4, 4)}, !bFacingX));
    Under(pRoot, PaperGroup("Hand_LoCaToR"));
    XGroup* pHead = Under(pRoot, PaperGroup("Head"));
    Under(pHead, PaperQuad({PaperImage("head", 16, 16)}, !bFacingX));
    Paper* pAction = PaperAction();
    QebAssertCapture capture;
    pAction->Convert(pRoot, &PaperWalk, nullptr);
    // A locator without shapes is a normal case and causes no report.
    EXPECT_EQ(capture.Count(), 0u);

    ASSERT_EQ(pAction->GetEntryCount(), 3u);
    EXPECT_EQ(pAction->GetEntry(0).uImageCount, 2u);  // the second shape adds its image only
    // The name is matched whatever its case. The record is opened without a shape, and its node
    // ends up with no positions.
    EXPECT_EQ(pAction->GetEntry(1).pShape, nullptr);
    XPaperClipLibrary* pLibrary = pAction->GetLibrary();
    ASSERT_NE(pLibrary, nullptr);
    EXPECT_EQ(pLibrary->m_NumNodes, 3u);
    ASSERT_EQ(XSListCount(pLibrary->m_PaperNodes), 3u);
    // Body's first shape sets the axis for the whole library; the two quads that face the other
    // way do not change it.
    EXPECT_EQ(pLibrary->m_Axis, bFacingX ? kPaperAxis_X : kPaperAxis_Z);
    const char* kNames[] = {"Body", "Hand_LoCaToR", "Head"};
    for (uint32_t i = 0; i < 3; ++i) EXPECT_STREQ(PaperNodeAt(pLibrary, i)->m_Name.c_str(), kNames[i]);
    // head (largest) was placed first, then body, then spare.
    EXPECT_EQ(PaperNodeAt(pLibrary, 0)->m_TextureFrameID, 1u);
    EXPECT_EQ(PaperNodeAt(pLibrary, 2)->m_TextureFrameID, 0u);
    EXPECT_EQ(auxtest::Read<XCoord3f>(PaperNodeAt(pLibrary, 1)->m_Positions).size(), 0u);
    const auto positions = auxtest::Read<XCoord3f>(PaperNodeAt(pLibrary, 0)->m_Positions);
    const auto uvs = auxtest::Read<XCoord2f>(PaperNodeAt(pLibrary, 0)->m_UVs);
    ASSERT_EQ(positions.size(), 6u);
    ASSERT_EQ(uvs.size(), 6u);
    const XCoord3f kCorner2 = bFacingX ? XCoord3f{0, 1, 1} : XCoord3f{1, 1, 0};
    // Positions 2 and 4 both come from index 2, since the indices 0, 1, 2, 0, 2, 3 are written out
    // as one vertex each.
    EXPECT_EQ(positions[2], kCorner2);
    EXPECT_EQ(positions[4], kCorner2);
    EXPECT_EQ(uvs[0], (XCoord2f{0, 0}));
    EXPECT_EQ(uvs[1], (XCoord2f{1, 0}));
    EXPECT_EQ(uvs[5], (XCoord2f{0, 0.25f}));
    pAction->Release();
    pRoot->Release();
  }
}

TEST(XConvertToPaperAnimActionTest, TheLibraryGetsItsShaderAndIsRegisteredInTheGraphSet) {
  XGroup* pRoot = PaperPieces({PaperImage("a", 4, 4), PaperImage("b", 4, 4)});
  auxtest::StartTools();
  auto* pSet = new XGraphSet();
  // The set comes from new directly, so the test adds the reference that it releases at the end.
  pSet->AddRef();
  Paper* pAction = PaperAction();
  // Has to be set before Convert, which registers the finished library in it.
  pAction->SetGraphSet(pSet);
  pAction->Convert(pRoot, &PaperWalk, nullptr);
  XPaperClipLibrary* pLibrary = pAction->GetLibrary();
  ASSERT_NE(pLibrary, nullptr);
  EXPECT_EQ(pLibrary->m_Status, kPaperLib_NodesComplete);
  IXUnknown* pFound = nullptr;
  ASSERT_EQ(pSet->FindGraph(&GUID_MeshPaperClipLibrary, "PaperClipLibrary", &pFound), S_OK);
  // FindGraph answers with an interface pointer, whose address need not equal that of the object,
  // so it is turned back into a container before the comparison. The reference that came with it
  // is released afterwards.
  EXPECT_EQ(XContainerFromUnknown(pFound), pLibrary);
  pFound->Release();

  ASSERT_NE(pLibrary->m_Shader, nullptr);
  // The exact class is asserted before the static_cast below, which checks nothing itself; a wrong
  // class stops the test before its fields are read. The stage and the attributes are treated
  // alike.
  ASSERT_EQ(pLibrary->m_Shader->GetClass(), &XSimpleShader::c_class);
  auto* pShader = static_cast<XSimpleShader*>(pLibrary->m_Shader);
  ASSERT_EQ(XSListCount(pShader->m_TextureStages), 1u);
  auto* pMap = static_cast<XOglTextureMap*>(XSListEntry(pShader->m_TextureStages, 0));
  ASSERT_EQ(pMap->GetClass(), &XOglTextureMap::c_class);
  EXPECT_EQ(pMap->m_AddressModeS, kAddressModeClamp);
  EXPECT_EQ(pMap->m_AddressModeT, kAddressModeClamp);
  EXPECT_EQ(pMap->m_Blend, kOglBlendModulate);
  EXPECT_EQ(pMap->m_Texture, pAction->GetPageImage());
  ASSERT_EQ(XSListCount(pShader->m_Attributes), 4u);
  // The attributes are read by position, so their order in the list is part of what is tested.
  auto* pWrite = XSListEntry(pShader->m_Attributes, 0);
  auto* pDepth = XSListEntry(pShader->m_Attributes, 1);
  auto* pCull = XSListEntry(pShader->m_Attributes, 2);
  auto* pBlend = XSListEntry(pShader->m_Attributes, 3);
  ASSERT_EQ(pWrite->GetClass(), &XZBufferWriteEnable::c_class);
  ASSERT_EQ(pDepth->GetClass(), &XDepthTest::c_class);
  ASSERT_EQ(pCull->GetClass(), &XCullFace::c_class);
  ASSERT_EQ(pBlend->GetClass(), &XBlendModeGL::c_class);
  EXPECT_EQ(static_cast<XZBufferWriteEnable*>(pWrite)->m_Enable, 0u);
  EXPECT_EQ(static_cast<XDepthTest*>(pDepth)->m_CompareFunction, kCompareFunctionLessEqual);
  EXPECT_EQ(static_cast<XCullFace*>(pCull)->m_CullMode, kCullModeOff);
  // Source alpha and its complement give ordinary blending: at alpha 0.25, a quarter of the new
  // colour is mixed with three quarters of what is already there.
  EXPECT_EQ(static_cast<XBlendModeGL*>(pBlend)->m_SourceFactor, kBlendFactorSrcAlpha);
  EXPECT_EQ(static_cast<XBlendModeGL*>(pBlend)->m_DestFactor, kBlendFactorOneMinusSrcAlpha);
  // Blended by alpha without depth writes: the shader is filed as blended,
  // and the flip-book shapes drawn with it among the blended shapes.
  EXPECT_EQ(XSTransparencyOf(pShader->m_Flags), 1u);
  pAction->Release();
  pSet->Release();
  pRoot->Release();
}

TEST(XConvertToPaperAnimActionTest, SurplusNodesAndNodeImagesAreRefusedWithAReport) {
  XGroup* pRoot = PaperGroup("Root");
  // 76 locators and Rich ask for 77 records, two more than the 75 there is room for. Top and Root
  // have neither a shape of their own nor a locator's name and ask for none.
  for (int i = 0; i < 76; ++i) Under(pRoot, PaperGroup(("locator" + std::to_string(i)).c_str()));
  XGroup* pRich = PaperGroup("Rich");
  std::vector<XImage*> images;
  for (int i = 0; i < 9; ++i) images.push_back(PaperImage(("n" + std::to_string(i)).c_str(), 1, 1));
  Under(pRich, PaperQuad(images));
  // PaperQuad has handed the images' references to its maps, so these extra ones belong to the
  // test until the loop at the end gives them back.
  for (XImage* p : images) p->AddRef();
  auto* pTop = PaperGroup("Top");
  // Rich goes in first, so it is visited first and has entry 0. Behind all the locators it would
  // find no record left.
  Under(pTop, pRich);
  Under(pTop, pRoot);
  Paper* pAction = PaperAction();
  QebAssertCapture capture;
  pAction->Convert(pTop, &PaperWalk, nullptr);
  EXPECT_EQ(pAction->GetEntryCount(), 75u);
  EXPECT_EQ(pAction->GetEntry(0).uImageCount, 8u);
  EXPECT_TRUE(capture.HasExpression("Too many paper nodes in the graph"));
  EXPECT_TRUE(capture.HasExpression("Too many images for one paper node"));
  EXPECT_EQ(XSListCount(pAction->GetLibrary()->m_PaperNodes), 75u);
  for (XImage* p : images) p->Release();
  pAction->Release();
  pTop->Release();
}

TEST(XConvertToPaperAnimActionTest, ASecondGraphIsConvertedAfresh) {
  XGroup* pFirst = PaperPieces({PaperImage("x", 8, 8), PaperImage("y", 8, 8), PaperImage("z", 8, 8)});
  XGroup* pSecond = PaperPieces({PaperImage("w", 4, 4)});
  Paper* pAction = PaperAction();
  pAction->Convert(pFirst, &PaperWalk, nullptr);
  XPaperClipLibrary* pLast = pAction->GetLibrary();
  ASSERT_NE(pLast, nullptr);
  // Keeps the first library alive through the second conversion, so that its address cannot be
  // used again and the comparison of pointers below proves a new object.
  pLast->AddRef();
  pAction->Convert(pSecond, &PaperWalk, nullptr);
  EXPECT_EQ(pAction->GetNumImages(), 1u);
  EXPECT_EQ(pAction->GetEntryCount(), 1u);
  // Only the new image is listed, at the origin: no image, record or placed block of the first
  // graph carries over.
  EXPECT_EQ(PlacedOf(pAction), (std::vector<Placed>{{"w", 0, 0}}));
  ASSERT_NE(pAction->GetLibrary(), nullptr);
  EXPECT_NE(pAction->GetLibrary(), pLast);
  EXPECT_EQ(pAction->GetLibrary()->m_NumNodes, 1u);
  EXPECT_EQ(pLast->m_NumNodes, 3u);
  pLast->Release();
  pAction->Release();
  pFirst->Release();
  pSecond->Release();
}

// Four flat textured pieces (one of them in 24-bit colour) and a locator,
// converted into a graph set and written by the object writer.
std::vector<uint8_t> PaperConvertAndWrite() {
  XGroup* pRoot = PaperGroup("Puppet");
  const char* kPieces[] = {"Torso", "ArmL", "ArmR", "Head"};
  for (uint32_t i = 0; i < 4; ++i) {
    XGroup* pPiece = Under(pRoot, PaperGroup(kPieces[i]));
    // The last piece is 24-bit, so the widening takes part in the compared bytes. The sizes run
    // from 10 x 20 for the first piece to 28 x 11 for this one.
    const int32_t iFormat = i == 3 ? XImage::kImageFormat_R8G8B8 : XImage::kImageFormat_A8R8G8B8;
    Under(pPiece, PaperQuad({PaperImage(kPieces[i], 10 + 6 * i, 20 - 3 * i, static_cast<uint8_t>(0x30 + i), iFormat)}));
  }
  Under(pRoot, PaperGroup("HeadLocator"));
  auto* pSet = new XGraphSet();
  pSet->AddRef();
  Paper* pAction = PaperAction();
  pAction->SetGraphSet(pSet);
  pAction->Convert(pRoot, &PaperWalk, nullptr);
  // The action and the source graph are released before the writing, so what is written has to be
  // held by the graph set.
  pAction->Release();
  pRoot->Release();
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  pWriter->SetStream(pStream);
  EXPECT_EQ(pWriter->WriteObject(static_cast<IXSerializable*>(pSet), "root"), S_OK);
  pWriter->SetStream(nullptr);
  pSet->Release();
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  // The bytes are copied out, since the buffer belongs to the stream, whose last reference here
  // ends with this function. Their number comes from Stat.
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

TEST(XConvertToPaperAnimActionTest, AConvertedMeshIsWrittenReadBackAndConvertsToTheSameBytes) {
  const std::vector<uint8_t> bytes = PaperConvertAndWrite();
  ASSERT_FALSE(bytes.empty());
  // A second, separate run must give the same bytes, so nothing that changes from run to run, such
  // as an address, may reach the output.
  EXPECT_EQ(PaperConvertAndWrite(), bytes);

  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  pReader->SetStream(pStream);
  IXSerializable* pRead = nullptr;
  ASSERT_EQ(pReader->ReadObject(&pRead, nullptr, 0), S_OK);
  pReader->SetStream(nullptr);
  ASSERT_NE(pRead, nullptr);
  ASSERT_EQ(pRead->GetClass(), &XGraphSet::c_class);
  auto* pSet = static_cast<XGraphSet*>(pRead);
  IXUnknown* pFound = nullptr;
  ASSERT_EQ(pSet->FindGraph(&GUID_MeshPaperClipLibrary, "PaperClipLibrary", &pFound), S_OK);
  XContainer* pContainer = XContainerFromUnknown(pFound);
  ASSERT_EQ(pContainer->GetClass(), &XPaperClipLibrary::c_class);
  auto* pLibrary = static_cast<XPaperClipLibrary*>(pContainer);
  EXPECT_EQ(pLibrary->m_Status, kPaperLib_NodesComplete);
  EXPECT_EQ(pLibrary->m_NumNodes, 5u);
  ASSERT_EQ(XSListCount(pLibrary->m_PaperNodes), 5u);
  // The four quads give six vertices each and the locator none. Counting the empty nodes keeps a
  // loss of all geometry from passing, since 0 alone is allowed for each node.
  uint32_t uEmpty = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    const size_t uVertices = auxtest::Read<XCoord3f>(PaperNodeAt(pLibrary, i)->m_Positions).size();
    EXPECT_TRUE(uVertices == 0 || uVertices == 6) << i;
    uEmpty += uVertices == 0 ? 1 : 0;
  }
  EXPECT_EQ(uEmpty, 1u);
  EXPECT_EQ(pLibrary->m_NumTexFrames, 4u);
  auto* pShader = static_cast<XSimpleShader*>(pLibrary->m_Shader);
  ASSERT_NE(pShader, nullptr);
  EXPECT_EQ(XSTransparencyOf(pShader->m_Flags), 1u);
  XImage* pPage = static_cast<XTextureMap*>(XSListEntry(pShader->m_TextureStages, 0))->m_Texture;
  ASSERT_NE(pPage, nullptr);
  for (uint32_t uSide : {uint32_t{pPage->m_Width}, uint32_t{pPage->m_Height}}) {
    // Zero would pass the power-of-two check, so it is ruled out first. For 64 that check is 64 &
    // 63 = 0, while 48 would give 48 & 47 = 32.
    EXPECT_NE(uSide, 0u);
    EXPECT_EQ(uSide & (uSide - 1), 0u) << uSide;
  }
  EXPECT_TRUE(pPage->HasValidLevel0());
  EXPECT_EQ(pPage->GetFormat(), XImage::kImageFormat_A8R8G8B8);
  pFound->Release();
  pRead->Release();
}

// -- The action's own node methods: Apply walks the graph as the standard
// traversal does, through groups, shapes, shaders, stages and maps.

// The bytes of a 24-bit image with the given pixel data.
XImage* PaperRgbImage(const char* pszName, const std::vector<uint8_t>& bytes, uint32_t w = 1, uint32_t h = 1) {
  XImage* p = PaperImage(pszName, w, h, 0, XImage::kImageFormat_R8G8B8);
  // Replaces the allocated pixels, so the length may disagree with w x h; the widening cases
  // depend on that.
  auxtest::Write(&p->m_Data, bytes);
  return p;
}

TEST(XConvertToPaperAnimMethodsTest, WideningGivesEachWholePixelAnOpaqueAlphaAndRaisesTheCounterOnce) {
  struct Case {
    std::vector<uint8_t> source;
    std::vector<uint8_t> wide;
  };
  // Only whole pixels of three bytes are widened: 7 bytes hold two, which gives 8 bytes, and the
  // seventh is dropped. One or two bytes give an empty array. The first case grows from 12 to 16
  // bytes.
  const Case kCases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
      {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 255, 4, 5, 6, 255}},
      {{}, {}},
      {{9}, {}},
      {{9, 8}, {}},
  };
  for (const Case& c : kCases) {
    XImage* pImage = PaperRgbImage("wide", c.source, 2, 2);
    const uint16_t uCounter = pImage->m_Data->GetChangeCounter();
    // An array that something else holds too is replaced, not changed in place, so the counter is
    // compared only when the image was its sole holder. Growing arrays are left out as well, which
    // leaves the empty, one-byte and two-byte cases.
    const bool bPrivate = pImage->m_Data->GetRefCount() == 1;
    Paper* pAction = PaperAction();
    QebAssertCapture capture;  // a lone or empty image may not fit a page
    EXPECT_EQ(pAction->Apply(pImage), S_OK);
    EXPECT_EQ(pImage->GetFormat(), XImage::kImageFormat_A8R8G8B8) << c.source.size();
    EXPECT_EQ(auxtest::Read<uint8_t>(pImage->m_Data), c.wide) << c.source.size();
    // An array reused in place counts one change.
    if (bPrivate && c.wide.size() <= c.source.size()) {
      EXPECT_EQ(pImage->m_Data->GetChangeCounter(), uCounter + 1) << c.source.size();
    }
    EXPECT_EQ(pImage->m_Width, 2u);
    EXPECT_EQ(pAction->GetNumImages(), 1u);  // gathered in the gathering pass
    pAction->Release();
    pImage->Release();
  }
}

TEST(XConvertToPaperAnimMethodsTest, ASharedPixelArrayIsReplacedInTheWidenedImageOnly) {
  XImage* pFirst = PaperRgbImage("first", {1, 2, 3});
  XImage* pSecond = PaperRgbImage("second", {});
  // Both images now hold one array, but only the first goes into the graph. Widening in place
  // would leave the second reading four-byte pixels as three-byte ones.
  XSAuxHold(pSecond->m_Data, pFirst->m_Data);
  XGroup* pRoot = PaperGroup("Root");
  XGroup* pPiece = Under(pRoot, PaperGroup("Piece"));
  Under(pPiece, PaperQuad({pFirst}));
  Paper* pAction = PaperAction();
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  EXPECT_EQ(auxtest::Read<uint8_t>(pFirst->m_Data), (std::vector<uint8_t>{1, 2, 3, 255}));
  EXPECT_EQ(pSecond->GetFormat(), XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(auxtest::Read<uint8_t>(pSecond->m_Data), (std::vector<uint8_t>{1, 2, 3}));
  pSecond->Release();
  pAction->Release();
  pRoot->Release();
}

TEST(XConvertToPaperAnimMethodsTest, TheRecordPassFilesImagesUnderTheRecordOpenedLast) {
  XGroup* pRoot = PaperGroup("Root");
  // A plain group's first shape opens its record; a later shape's image
  // goes to the record still open.
  XGroup* pPiece = Under(pRoot, PaperGroup("Piece"));
  XImage* pFirst = PaperImage("first", 4, 4);
  XShape* pFirstShape = Under(pPiece, PaperQuad({pFirst}));
  Under(pPiece, PaperQuad({PaperImage("second shape", 4, 4)}));
  // A locator in capitals inside a longer name opens a record of its own;
  // one image reached through two texture maps takes two of its slots.
  XGroup* pLocator = Under(pRoot, PaperGroup("HatLOCATORTop"));
  XImage* pTwice = PaperImage("twice", 4, 4);
  pTwice->AddRef();  // one reference for each map
  Under(pLocator, PaperQuad({pTwice}));
  Under(pLocator, PaperQuad({pTwice}));
  // "loca" is no locator, and a group without shapes opens nothing.
  Under(pRoot, PaperGroup("loca"));
  Paper* pAction = PaperAction();
  QebAssertCapture capture;
  EXPECT_EQ(pAction->Apply(pRoot), S_OK);
  // Passes are numbered from 0, so 2 is the third, the one that files the records.
  EXPECT_EQ(pAction->GetPass(), 2u);
  // Only the record pass opens records: the earlier passes added none.
  ASSERT_EQ(pAction->GetEntryCount(), 2u);
  EXPECT_EQ(pAction->GetEntry(0).pGroup, pPiece);
  EXPECT_EQ(pAction->GetEntry(0).pShape, pFirstShape);
  ASSERT_EQ(pAction->GetEntry(0).uImageCount, 2u);
  EXPECT_EQ(pAction->GetEntry(0).apImages[0], pFirst);
  EXPECT_EQ(pAction->GetEntry(1).pGroup, pLocator);
  // The locator has two shapes, and still its record names none: the name decides, not the
  // contents.
  EXPECT_EQ(pAction->GetEntry(1).pShape, nullptr);
  ASSERT_EQ(pAction->GetEntry(1).uImageCount, 2u);
  EXPECT_EQ(pAction->GetEntry(1).apImages[0], pTwice);
  EXPECT_EQ(pAction->GetEntry(1).apImages[1], pTwice);
  // These are "first", "second shape" and "twice"; the image reached by two maps counts once here,
  // though it fills two slots of its record.
  EXPECT_EQ(pAction->GetNumImages(), 3u);  // gathered once per name
  XPaperClipLibrary* pLibrary = pAction->GetLibrary();
  ASSERT_NE(pLibrary, nullptr);
  EXPECT_EQ(pLibrary->m_Status, kPaperLib_NodesComplete);
  EXPECT_EQ(XSListCount(pLibrary->m_PaperNodes), 2u);
  pAction->Release();
  pRoot->Release();
}

TEST(XConvertToPaperAnimMethodsTest, AnImageBeforeAnyRecordIsGatheredButFiledNowhere) {
  // The shape is the root, with no group above it, so no record is opened and its image has
  // nowhere to be filed. Gathering does not depend on records.
  XShape* pShape = PaperQuad({PaperImage("alone", 4, 4)});
  Paper* pAction = PaperAction();
  EXPECT_EQ(pAction->Apply(pShape), S_OK);
  EXPECT_EQ(pAction->GetNumImages(), 1u);
  EXPECT_EQ(pAction->GetEntryCount(), 0u);
  pAction->Release();
  pShape->Release();
}

}  // namespace
