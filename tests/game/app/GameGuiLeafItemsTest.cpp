// Leaf items of the program's own GUI (meshes, icons, text edit fields), as
// the program boots them: the application starts its graphical resource
// manager, the front end's GUI data load and the GUI boot step register
// the item factories, and the items are built from their descriptions
// ("MeshDemo": 200 x 100, drawn square, scale 1 1, mesh "FrontEndButton",
// clip "Walk"; "IconDemo"; "NameEntry"). The meshes are the render tests'
// clip mesh ("Walk" 1.5 s raises Lid's y by 2 a second, "Jump" 0.5 s,
// "Base" 1 s), registered by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameGuiKeyboard.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiIconItem.h"
#include "game/gui/GuiKeyboardReader.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiPointerMode.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiTextEditItem.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xrm/XSpriteSetInstance.h"
#include "qeb/xrm/XTextInstance.h"
#include "qeb/xs/XImage.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/game/app/GameGuiTestSupport.h"
#include "tests/game/render/BaseMeshTestMesh.h"
#include "sys/input/SysKeyboardLayout.h"
#include "sys/input/SysKeyboardSource.h"
#include "tests/support/SourceData.h"

namespace {

// Where the base mode carries a GUI point, and its scale: instances stand
// in the screen's units.
Gui::Point OnScreen(float fX, float fY) { return Gui::GetMode().transform.Apply(Gui::Point(fX, fY)); }
float ScreenScaleX() { return Gui::GetMode().transform.At(0, 0); }
float ScreenScaleY() { return Gui::GetMode().transform.At(1, 1); }

class GameGuiLeafItemsTest : public GameAppFixture {
 protected:
  void SetUp() override {
    const std::filesystem::path data = test_support::DataFolder();
    PrepareRoot("gui_leaf_items");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    const std::filesystem::path root = m_strRoot;
    std::filesystem::create_directories(root / "DataPC/Language");
    for (const char* pszFile : {"DataPC/FrontEnd.gui", "DataPC/Language/AllTextEng.bin"})
      std::filesystem::copy_file(data / pszFile, root / pszFile, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(StartApp(""), 0);
    ASSERT_NO_FATAL_FAILURE(BootProgramGui());
    XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
    ASSERT_NE(pGrm, nullptr);
    ASSERT_EQ(pGrm->RegisterDescriptor(BaseMeshTestClipMesh("FrontEndButton")), 0);
    ASSERT_EQ(pGrm->RegisterDescriptor(BaseMeshTestClipMesh("IdleButton", "Default")), 0);
    ASSERT_EQ(pGrm->RegisterDescriptor(BaseMeshTestClipMesh("StillButton", "Idle")), 0);
  }
  void TearDown() override {
    ReleaseGameGuiResources();
    EXPECT_FALSE(Gui::IsInited());
    if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) pGrm->FlushPendingFrees();
    GameAppFixture::TearDown();
  }
  static Gui::Placement At(float fX, float fY) {
    Gui::Placement placement;
    placement.tx = fX;
    placement.ty = fY;
    return placement;
  }
  // Lid's height in the pose the instance holds, as the next frame's
  // update pass leaves it.
  static float LidHeight(const Gui::MeshItem& mesh) {
    mesh->GetInstance()->Update(0.0f);
    mesh->GetInstance()->ApplyAnimation();
    return BaseMeshTestLidOf(mesh->GetInstance()).y;
  }
  static XMatrix43f MatrixOf(const Gui::MeshItem& mesh) {
    XMatrix43f matrix;
    EXPECT_GE(mesh->GetInstance()->GetNodeMatrix(matrix), 0);
    return matrix;
  }
};

// The description's mesh is made at the first Submit, drawn square at the
// smaller side (100 x 100) where the item is placed, and its clip starts
// there; without the square flag it takes the item's size. A hidden item
// drops its mesh and draws nothing.
TEST_F(GameGuiLeafItemsTest, TheProgramsMeshItemDrawsItsMeshAndStartsItsClip) {
  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("MeshDemo")));
  Gui::MeshItem mesh(item);
  ASSERT_TRUE(mesh.IsValid());
  EXPECT_STREQ(mesh.GetMeshName().c_str(), "FrontEndButton");
  EXPECT_EQ(mesh->GetInstance(), nullptr);
  EXPECT_TRUE(mesh.IsAnimationRequested());
  EXPECT_FALSE(mesh.IsAnimationFinished());
  Gui::GetMainRoot().AddChild(item);

  EXPECT_EQ(mesh->Submit(4, At(10.0f, -20.0f)), 5);
  ASSERT_NE(mesh->GetInstance(), nullptr);
  EXPECT_TRUE(mesh->GetInstance()->IsVisible());
  XMatrix43f matrix = MatrixOf(mesh);
  EXPECT_FLOAT_EQ(matrix.m11, 100.0f * ScreenScaleX());
  EXPECT_FLOAT_EQ(matrix.m22, 100.0f * ScreenScaleY());
  float afAt[3] = {};
  ASSERT_EQ(mesh.GetPosition(afAt), S_OK);
  EXPECT_FLOAT_EQ(afAt[0], OnScreen(10.0f, -20.0f).x);
  EXPECT_FLOAT_EQ(afAt[1], OnScreen(10.0f, -20.0f).y);
  EXPECT_STREQ(mesh->GetPlayingAnimation().c_str(), "Walk");
  EXPECT_FALSE(mesh.IsAnimationRequested());
  EXPECT_FALSE(mesh.IsAnimationFinished());  // looped
  EXPECT_EQ(mesh.FindAnimation("Jump"), 1);
  EXPECT_FLOAT_EQ(mesh.GetAnimationLength(1), 0.5f);
  EXPECT_EQ(mesh.FindAnimation("Nope"), -1);
  EXPECT_FLOAT_EQ(mesh.GetAnimationLength(9), 0.0f);
  mesh.StopAnimation();
  EXPECT_TRUE(mesh.IsAnimationFinished());
  EXPECT_TRUE(mesh->GetPlayingAnimation().IsEmpty());

  mesh.SetFlags(Gui::kBaseFlag_Rebuild, Gui::kMeshFlag_KeepAspect);
  mesh->Submit(0, At(0.0f, 0.0f));
  matrix = MatrixOf(mesh);
  EXPECT_FLOAT_EQ(matrix.m11, 200.0f * ScreenScaleX());
  EXPECT_FLOAT_EQ(matrix.m22, 100.0f * ScreenScaleY());


  mesh.SetFlags(0, Gui::kBaseFlag_Visible);
  EXPECT_EQ(mesh->Submit(7, At(0.0f, 0.0f)), 7);
  EXPECT_EQ(mesh->GetInstance(), nullptr);
  EXPECT_EQ(mesh.GetPosition(afAt), E_FAIL);
  mesh.Kill();
  item.Release();
}

// A mesh with a "Default" clip and no clip asked for plays "Default"
// looped from its first Submit (until then it is not finished); a pose set
// by index holds on every Submit and on the instance of a new mesh.
TEST_F(GameGuiLeafItemsTest, AnIdleMeshPlaysDefaultAndAPoseOutlivesARebuild) {
  Gui::MeshItem mesh(new Gui::MeshItemImpl(nullptr));
  mesh.SetSize(Gui::Point(50.0f, 50.0f));
  mesh.SetFlags(Gui::kBaseFlag_Visible, 0);
  EXPECT_TRUE(mesh.IsAnimationFinished());
  mesh.SetMeshName("IdleButton");
  mesh->Prepare();
  EXPECT_TRUE(mesh.IsAnimationRequested());
  EXPECT_FALSE(mesh.IsAnimationFinished());
  EXPECT_EQ(mesh->Submit(0, At(0.0f, 0.0f)), 1);
  EXPECT_STREQ(mesh->GetPlayingAnimation().c_str(), "Default");
  EXPECT_FALSE(mesh.IsAnimationFinished());

  const int32_t iWalk = mesh.FindAnimation("Walk");
  ASSERT_GE(iWalk, 0);
  mesh.PlayAnimationIndex(iWalk, 0.5f, 1.0f);
  EXPECT_NEAR(LidHeight(mesh), 1.0f, 1e-5f);
  mesh->GetInstance()->PlayAnimation(static_cast<uint32_t>(iWalk), 1.5f, 1.0f);
  mesh->Submit(0, At(0.0f, 0.0f));
  EXPECT_NEAR(LidHeight(mesh), 1.0f, 1e-5f);

  // Another mesh whose clips stand in the same order ("Idle" for "Default").
  mesh.SetMeshName("StillButton");
  mesh->Submit(0, At(0.0f, 0.0f));
  ASSERT_NE(mesh->GetInstance(), nullptr);
  ASSERT_EQ(mesh.FindAnimation("Walk"), iWalk);
  EXPECT_TRUE(mesh.IsAnimationFinished());  // the new mesh has no "Default" to start
  EXPECT_NEAR(LidHeight(mesh), 1.0f, 1e-5f);
  mesh.Kill();
}

// What a mesh item's handle is asked before its mesh exists waits for it:
// until the first Submit there is no clip index and no length, the item is
// finished unless a clip is pending; then the pending clip starts on the
// new instance and a pose set by index (found on another instance of the
// same mesh) holds there.
TEST_F(GameGuiLeafItemsTest, RequestsMadeBeforeTheMeshExistsTakeEffectOnceItDoes) {
  Gui::MeshItem reference(new Gui::MeshItemImpl(nullptr));
  reference.SetSize(Gui::Point(50.0f, 50.0f));
  reference.SetFlags(Gui::kBaseFlag_Visible, 0);
  reference.SetMeshName("FrontEndButton");
  reference->Submit(0, At(0.0f, 0.0f));
  const int32_t iWalk = reference.GetAnimationIndex("Walk");
  ASSERT_GE(iWalk, 0);
  EXPECT_FLOAT_EQ(reference.GetAnimationLength(iWalk), 1.5f);

  Gui::MeshItem played(new Gui::MeshItemImpl(nullptr));
  Gui::MeshItem posed(new Gui::MeshItemImpl(nullptr));
  for (Gui::MeshItem* pMesh : {&played, &posed}) {
    pMesh->SetSize(Gui::Point(50.0f, 50.0f));
    pMesh->SetFlags(Gui::kBaseFlag_Visible, 0);
    pMesh->SetMeshName("FrontEndButton");
    EXPECT_EQ((*pMesh)->GetInstance(), nullptr);
    EXPECT_EQ(pMesh->GetAnimationIndex("Walk"), -1);
    EXPECT_FLOAT_EQ(pMesh->GetAnimationLength(iWalk), 0.0f);
    EXPECT_TRUE(pMesh->IsAnimationFinished());
  }
  played.PlayAnimation("Jump", false, 1.0f);
  EXPECT_TRUE(played.IsAnimationPending());
  EXPECT_FALSE(played.IsAnimationFinished());
  posed.SetAnimation(iWalk, 0.5f, 1.0f);
  EXPECT_TRUE(posed.IsAnimationFinished());

  EXPECT_EQ(played->Submit(0, At(0.0f, 0.0f)), 1);
  ASSERT_NE(played->GetInstance(), nullptr);
  EXPECT_FALSE(played.IsAnimationPending());
  EXPECT_STREQ(played->GetPlayingAnimation().c_str(), "Jump");
  EXPECT_FALSE(played.IsAnimationFinished());
  EXPECT_EQ(played.GetAnimationIndex("Walk"), iWalk);

  EXPECT_EQ(posed->Submit(0, At(0.0f, 0.0f)), 1);
  ASSERT_NE(posed->GetInstance(), nullptr);
  EXPECT_NEAR(LidHeight(posed), 1.0f, 1e-5f);
  // Each Submit holds the pose again.
  posed->GetInstance()->PlayAnimation(static_cast<uint32_t>(iWalk), 1.5f, 1.0f);
  posed->Submit(0, At(0.0f, 0.0f));
  EXPECT_NEAR(LidHeight(posed), 1.0f, 1e-5f);
  for (Gui::MeshItem* pMesh : {&reference, &played, &posed}) pMesh->Kill();
}

// A mesh that cannot be made (no such resource, or no name) draws nothing
// and is not tried again until a rebuild; a uniform request made without
// an instance waits for the first Submit that has one, and a second one
// before that is reported and replaces it.
TEST_F(GameGuiLeafItemsTest, AFailedMeshWaitsForARebuildAndAUniformRequestForAnInstance) {
  QebAssertCapture capture;
  Gui::MeshItem mesh(new Gui::MeshItemImpl(nullptr));
  mesh.SetSize(Gui::Point(10.0f, 10.0f));
  mesh.SetFlags(Gui::kBaseFlag_Visible, 0);
  for (const char* pszName : {"", "NoSuchMesh"}) {
    mesh.SetMeshName(pszName);
    EXPECT_EQ(mesh->Submit(3, At(0.0f, 0.0f)), 3) << pszName;
    EXPECT_TRUE(mesh.AreAllFlags(Gui::kMeshFlag_CreateFailed)) << pszName;
  }
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_EQ(pGrm->RegisterDescriptor(BaseMeshTestClipMesh("NoSuchMesh")), 0);
  mesh->Submit(0, At(0.0f, 0.0f));
  EXPECT_EQ(mesh->GetInstance(), nullptr);

  mesh.SetShaderUniform("Skin", "Glow", 0.25f);
  EXPECT_EQ(capture.Count(), 0u);
  mesh.SetShaderUniform("Skin", "Glow", 0.5f);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_TRUE(capture.HasExpression("m_pUniformRequest == NULL && \"Previous request is still in progress\""));
  EXPECT_TRUE(mesh->HasUniformRequest());

  mesh.SetFlags(Gui::kBaseFlag_Rebuild, 0);
  EXPECT_EQ(mesh->Submit(0, At(0.0f, 0.0f)), 1);
  ASSERT_NE(mesh->GetInstance(), nullptr);
  EXPECT_FALSE(mesh.AreAnyFlags(Gui::kMeshFlag_CreateFailed));
  EXPECT_FALSE(mesh->HasUniformRequest());
  mesh.Kill();
}

// The icon's description shows its image name as its prompt; without the
// program's bundles there is no sprite resource "Star", so the icon reports
// the creation and draws nothing, and an image handed over waits for an
// instance: a copy sharing the pixels, a second one reported and replacing
// the first.
TEST_F(GameGuiLeafItemsTest, TheProgramsIconKeepsItsImageWaitingForASprite) {
  QebAssertCapture capture;
  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("IconDemo")));
  Gui::IconItem icon(item);
  ASSERT_TRUE(icon.IsValid());
  EXPECT_STREQ(icon.GetImageName().c_str(), "Star");
  EXPECT_TRUE(icon.HasPrompt());
  EXPECT_STREQ(icon.GetPrompt().c_str(), "Star");
  EXPECT_EQ(icon->Submit(2, At(0.0f, 0.0f)), 2);
  EXPECT_EQ(icon->GetInstance(), nullptr);
  EXPECT_TRUE(capture.HasExpression("XSUCCEEDED(Result)"));

  capture.Clear();
  XImageRef pImage(XImage::Create());
  ASSERT_NE(pImage.get(), nullptr);
  pImage->m_Width = 4;
  pImage->m_Height = 2;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  icon.SetImage(pImage.get());
  XImage* pWaiting = icon->GetPendingImage();
  ASSERT_NE(pWaiting, nullptr);
  EXPECT_NE(pWaiting, pImage.get());
  EXPECT_EQ(pWaiting->m_Width, 4u);
  EXPECT_EQ(pWaiting->m_Height, 2u);
  EXPECT_EQ(pWaiting->m_Format, XImage::kImageFormat_A8R8G8B8);
  EXPECT_EQ(pWaiting->GetData(), pImage->GetData());
  EXPECT_EQ(capture.Count(), 0u);
  icon.SetImage(pImage.get());
  EXPECT_TRUE(capture.HasExpression("Warning last request hasn't yet happened"));
  EXPECT_NE(icon->GetPendingImage(), nullptr);
  icon.SetImage(nullptr);
  EXPECT_TRUE(capture.HasExpression("pImageIn != 0"));
  icon = Gui::IconItem();
  item.Release();
}

// With the program's core bundle loaded as the game flow loads it, the
// icon draws its sprite: one sprite tinted with the description's colour,
// at the item's size and place. An image shown in it goes into the
// instance's own texture image (the resource's painted star, which every
// other icon shows, is left alone); one handed over before the sprite
// exists waits for the next Submit. A hidden icon gives its sprite back.
TEST_F(GameGuiLeafItemsTest, TheProgramsIconDrawsASpriteOfTheCoreBundle) {
  const std::filesystem::path root = m_strRoot;
  std::filesystem::create_directories(root / "DataPC/Bundles");
  std::filesystem::copy_file(test_support::DataFolder() + "/DataPC/Bundles/Core.bdl", root / "DataPC/Bundles/Core.bdl",
                             std::filesystem::copy_options::overwrite_existing);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_EQ(pGrm->LoadBundleFile("bootBundles:/Core.bdl", nullptr, 0), 0);
  const uint32_t uBefore = XSpriteSetDescriptor::GetNumAllocatedInstances();

  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("IconDemo")));
  Gui::IconItem icon(item);
  ASSERT_TRUE(icon.IsValid());
  EXPECT_EQ(icon->Submit(2, At(10.0f, 20.0f)), 3);
  ASSERT_NE(icon->GetInstance(), nullptr);
  ASSERT_EQ(icon->GetInstance()->GetResourceType(), kRDT_SpriteSet);
  auto* pSprite = static_cast<XSpriteSetInstance*>(icon->GetInstance());
  EXPECT_EQ(XSpriteSetDescriptor::GetNumAllocatedInstances(), uBefore + 1);
  ASSERT_EQ(pSprite->GetNumSprites(), 1u);
  EXPECT_EQ(pSprite->GetEnables()[0], 1);
  EXPECT_EQ(pSprite->GetColours()[0], (XColor4ub{255, 200, 0, 255}));
  XMatrix43f matrix;
  ASSERT_GE(pSprite->GetNodeMatrix(matrix), 0);
  EXPECT_FLOAT_EQ(matrix.m11, 32.0f * ScreenScaleX());
  EXPECT_FLOAT_EQ(matrix.m22, 32.0f * ScreenScaleY());
  EXPECT_FLOAT_EQ(matrix.m41, OnScreen(10.0f, 20.0f).x);
  EXPECT_FLOAT_EQ(matrix.m42, OnScreen(10.0f, 20.0f).y);

  XImage* pShared = pSprite->GetImage();
  ASSERT_NE(pShared, nullptr);
  EXPECT_EQ(pShared->m_Width, 32u);
  const std::vector<uint8_t> sharedBefore(pShared->GetData(), pShared->GetData() + pShared->GetDataSize());
  XImageRef pImage(XImage::Create());
  pImage->m_Width = 4;
  pImage->m_Height = 2;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  for (uint32_t i = 0; i < pImage->GetDataSize(); ++i) pImage->GetWritableData()[i] = static_cast<uint8_t>(i);
  icon.SetImage(pImage.get());
  EXPECT_EQ(icon->GetPendingImage(), nullptr);
  XImage* pOwn = pSprite->GetImage();
  ASSERT_NE(pOwn, nullptr);
  EXPECT_NE(pOwn, pShared);
  EXPECT_EQ(pOwn->m_Width, 4u);
  EXPECT_EQ(pOwn->m_Height, 2u);
  ASSERT_EQ(pOwn->GetDataSize(), pImage->GetDataSize());
  EXPECT_NE(pOwn->GetData(), pImage->GetData());
  EXPECT_EQ(pOwn->GetData()[5], 5);
  EXPECT_EQ(pShared->m_Width, 32u);
  EXPECT_TRUE(std::equal(sharedBefore.begin(), sharedBefore.end(), pShared->GetData()));

  // A second icon, of the default sprite, waits with its image until its
  // first Submit.
  Gui::BaseItem other;
  ASSERT_TRUE(other.Create(Gui::Hash("IconDemo")));
  Gui::IconItem white(other);
  white.SetImageName(Gui::Text(""));
  white.SetImage(pImage.get());
  ASSERT_NE(white->GetPendingImage(), nullptr);
  EXPECT_EQ(white->Submit(0, At(0.0f, 0.0f)), 1);
  EXPECT_STREQ(white.GetImageName().c_str(), "WhiteSquare");
  EXPECT_EQ(white->GetPendingImage(), nullptr);
  auto* pWhite = static_cast<XSpriteSetInstance*>(white->GetInstance());
  ASSERT_NE(pWhite, nullptr);
  EXPECT_EQ(pWhite->GetImage()->m_Width, 4u);

  // Hidden, the icons give their sprites back.
  icon.SetFlags(0, Gui::kBaseFlag_Visible);
  white.SetFlags(0, Gui::kBaseFlag_Visible);
  EXPECT_EQ(icon->Submit(3, At(0.0f, 0.0f)), 3);
  EXPECT_EQ(white->Submit(3, At(0.0f, 0.0f)), 3);
  EXPECT_EQ(icon->GetInstance(), nullptr);
  pGrm->FlushPendingFrees();
  EXPECT_EQ(XSpriteSetDescriptor::GetNumAllocatedInstances(), uBefore);
  icon = Gui::IconItem();
  white = Gui::IconItem();
  item.Release();
  other.Release();
  EXPECT_EQ(pGrm->UnloadBundleByName("bootBundles:/Core.bdl"), 0);
}

// The name field of the program's data: its placeholder from the language
// file, left-aligned, at most 12 characters; focus starts editing and the
// field takes characters up to its length.
TEST_F(GameGuiLeafItemsTest, TheProgramsNameFieldEditsUpToItsLength) {
  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("NameEntry")));
  Gui::TextEditItem field(item);
  ASSERT_TRUE(field.IsValid());
  EXPECT_STREQ(field->GetPlaceholder().c_str(), "Type a name");
  EXPECT_EQ(field->GetFontSize(), 20u);
  EXPECT_EQ(field->GetAlignment(), Gui::TextEditItemImpl::kAlign_Left);
  EXPECT_EQ(field->GetMaxLength(), 12u);
  EXPECT_EQ(field->GetGlyphColour(0), Gui::Colour::FromArgb(0xFF883600u));
  Gui::UserEventImpl focus(Gui::kEvent_FocusGained, field.Get(), 0);
  field->HandleEvent(&focus);
  EXPECT_EQ(field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  for (int32_t i = 0; i < 20; ++i) field.InsertText("z");
  EXPECT_STREQ(field.GetText().c_str(), "zzzzzzzzzzzz");
  field.Finish();
  EXPECT_EQ(field->GetState(), Gui::TextEditItemImpl::kState_Idle);
  field = Gui::TextEditItem();
  item.Release();
}

}  // namespace

namespace {

// The name field draws through the font "Font" (the UI's face of that
// name) and the core bundle's caret "TextCursor": the placeholder while
// empty, left-aligned from the item's left edge; while editing the caret
// stands just after the last glyph. An insertion that would make the text
// as wide as the field (300) is refused: at 40 a "W" is 2025/2048 em wide,
// so the eighth does not fit.
TEST_F(GameGuiLeafItemsTest, TheProgramsNameFieldDrawsItsTextAndCaretAndMeasuresInsertions) {
  const std::filesystem::path root = m_strRoot;
  std::filesystem::create_directories(root / "DataPC/Bundles");
  std::filesystem::create_directories(root / "UIData/ui_fonts");
  const std::filesystem::path data = test_support::DataFolder();
  if (!std::filesystem::exists(data / "UIData/ui_fonts/font.ttf")) GTEST_SKIP() << "the build's data has no UI font";
  std::filesystem::copy_file(data / "DataPC/Bundles/Core.bdl", root / "DataPC/Bundles/Core.bdl",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(data / "UIData/ui_fonts/font.ttf", root / "UIData/ui_fonts/font.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_EQ(pGrm->LoadBundleFile("bootBundles:/Core.bdl", nullptr, 0), 0);

  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("NameEntry")));
  Gui::TextEditItem field(item);
  ASSERT_TRUE(field.IsValid());
  EXPECT_FLOAT_EQ(field->GetTextWidth(), 1.0f);  // nothing to measure with yet
  EXPECT_EQ(field->Submit(4, At(0.0f, 0.0f)), 6);
  XTextInstance* pText = field->GetTextInstance();
  ASSERT_NE(pText, nullptr);
  EXPECT_STREQ(pText->GetText().c_str(), "Type a name");
  EXPECT_EQ(pText->GetLayoutFlags(), XTextInstance::kHorizontal_Left);
  EXPECT_FLOAT_EQ(field->GetTextPlacement().tx, -150.0f);
  XMatrix43f matrix;
  ASSERT_GE(pText->GetNodeMatrix(matrix), 0);
  EXPECT_FLOAT_EQ(matrix.m11, 20.0f * ScreenScaleX());
  EXPECT_FLOAT_EQ(matrix.m41, OnScreen(-150.0f, 0.0f).x);
  // The idle colour (opaque white) on the whole text.
  ASSERT_NE(pText->GetSpriteSet(), nullptr);
  ASSERT_NE(field->GetCaretInstance(), nullptr);
  EXPECT_FALSE(field->GetCaretInstance()->IsVisible());

  Gui::UserEventImpl focus(Gui::kEvent_FocusGained, field.Get(), 0);
  field->HandleEvent(&focus);
  ASSERT_EQ(field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  field->SetFontSize(40);
  field.InsertText("Zed");
  field->Submit(4, At(0.0f, 0.0f));
  pText = field->GetTextInstance();
  ASSERT_NE(pText, nullptr);
  EXPECT_STREQ(pText->GetText().c_str(), "Zed");
  EXPECT_GT(field->GetTextWidth(), 0.0f);
  XSpriteSetInstance* pCaret = field->GetCaretInstance();
  ASSERT_NE(pCaret, nullptr);
  EXPECT_TRUE(pCaret->IsVisible());
  XVector2f centre, size;
  ASSERT_EQ(pText->GetGlyphRect(2, centre, size), 0);
  EXPECT_FLOAT_EQ(pCaret->GetPosition().x, centre.x + size.x);
  EXPECT_FLOAT_EQ(pCaret->GetPosition().z, 1.0f);

  field.SetText(Gui::Text(""));
  field->Submit(4, At(0.0f, 0.0f));
  for (int32_t i = 0; i < 12; ++i) field.InsertText("W");
  EXPECT_STREQ(field.GetText().c_str(), "WWWWWWW");
  field.Finish();
  EXPECT_FALSE(field->IsCaretShown());
  field->SetFlags(0, Gui::kBaseFlag_Visible);
  EXPECT_EQ(field->Submit(4, At(0.0f, 0.0f)), 4);
  EXPECT_EQ(field->GetTextInstance(), nullptr);
  field = Gui::TextEditItem();
  item.Release();
  pGrm->FlushPendingFrees();
  EXPECT_EQ(pGrm->UnloadBundleByName("bootBundles:/Core.bdl"), 0);
}

}  // namespace

namespace {

uint64_t g_uGuiLeafNow = 0;
uint64_t GuiLeafNow() { return g_uGuiLeafNow; }

// The keyboard the program's text fields read: the input source "Keyboard"
// with the keys used below, in the US layout.
class GameGuiTypingTest : public GameGuiLeafItemsTest {
 protected:
  void SetUp() override {
    GameGuiLeafItemsTest::SetUp();
    if (HasFatalFailure()) return;
    sys::KeyboardLayout::SetCurrent(sys::KeyboardLayout::Create("us"));
    sys::KeyboardSource::System().SetCapsLock(false);
    m_pDevice = new InputDevice("Keyboard");
    const struct {
      const char* pszName;
      uint32_t uCode;
    } keys[] = {{"Escape", 0x01}, {"Backspace", 0x0E}, {"Q", 0x10}, {"W", 0x11},     {"Return", 0x1C},
                {"A", 0x1E},      {"Lshift", 0x2A},    {"Left", 0xCB}, {"Delete", 0xD3}};
    for (const auto& k : keys) m_pDevice->AddAction(k.pszName, k.uCode);
    m_pSource = new InputSource("Keyboard", m_pDevice.Get());
    ASSERT_EQ(InputSystem::AddDevice(m_pDevice.Get()), 0);
    ASSERT_EQ(InputSystem::AddSource(m_pSource.Get()), 0);
    Gui::SetMillisecondClock(&GuiLeafNow);
    g_uGuiLeafNow = 10000;
  }
  void TearDown() override {
    GameGuiLeafItemsTest::TearDown();
    Gui::SetMillisecondClock(nullptr);
    m_pSource = nullptr;
    m_pDevice = nullptr;
    InputSystem::Shutdown();
    sys::KeyboardLayout::SetCurrent(nullptr);
  }
  // One drawn frame with these keys down (all others up), ms later.
  void Frame(std::initializer_list<const char*> down, uint64_t uMilliseconds = 16) {
    for (uint32_t i = 0; i < m_pSource->GetActionCount(); ++i) m_pSource->SetActionValue(i, 0.0f);
    for (const char* pszName : down) {
      uint32_t uIndex = 0;
      ASSERT_EQ(m_pSource->FindActionByName(pszName, &uIndex), 0) << pszName;
      m_pSource->SetActionValue(uIndex, 1.0f);
    }
    g_uGuiLeafNow += uMilliseconds;
    Gui::GraphicalUpdate();
  }

  QebPtr<InputDevice> m_pDevice;
  QebPtr<InputSource> m_pSource;
};

// The boot gives the GUI the program's keyboard reader; a focused name
// field that has drawn its caret takes the keys typed each frame: letters
// (Shift for capitals) at the caret, Left, Backspace and Delete, Return to
// finish; Escape cancels. The caret shows for a second after each edit,
// then blinks every half second.
TEST_F(GameGuiTypingTest, TheProgramsNameFieldTakesTypedKeysAndBlinksItsCaret) {
  ASSERT_NE(dynamic_cast<GameGuiKeyboard*>(Gui::GetKeyboardReader()), nullptr);
  const std::filesystem::path root = m_strRoot;
  std::filesystem::create_directories(root / "DataPC/Bundles");
  std::filesystem::create_directories(root / "UIData/ui_fonts");
  const std::filesystem::path data = test_support::DataFolder();
  if (!std::filesystem::exists(data / "UIData/ui_fonts/font.ttf")) GTEST_SKIP() << "the build's data has no UI font";
  std::filesystem::copy_file(data / "DataPC/Bundles/Core.bdl", root / "DataPC/Bundles/Core.bdl",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(data / "UIData/ui_fonts/font.ttf", root / "UIData/ui_fonts/font.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_EQ(pGrm->LoadBundleFile("bootBundles:/Core.bdl", nullptr, 0), 0);

  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("NameEntry")));
  Gui::TextEditItem field(item);
  ASSERT_TRUE(field.IsValid());
  field->Submit(4, At(0.0f, 0.0f));
  ASSERT_NE(field->GetCaretInstance(), nullptr);
  Gui::UserEventImpl focus(Gui::kEvent_FocusGained, field.Get(), 0);
  field->HandleEvent(&focus);
  ASSERT_EQ(field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  EXPECT_TRUE(field->IsCaretShown());

  Gui::SetPointerMode(true);
  Frame({"Q"});
  // Typing takes the front end out of pointer mode.
  EXPECT_FALSE(Gui::IsPointerMode());
  Frame({});
  Frame({"Lshift", "W"});
  Frame({"Lshift"});
  Frame({"A"});
  Frame({});
  EXPECT_STREQ(field.GetText().c_str(), "qWa");
  EXPECT_EQ(field->GetCaret(), 3u);
  Frame({"Left"});
  Frame({});
  Frame({"Backspace"});  // the W before the caret
  Frame({});
  EXPECT_STREQ(field.GetText().c_str(), "qa");
  EXPECT_EQ(field->GetCaret(), 1u);
  Frame({"Delete"});  // the a at the caret
  Frame({});
  EXPECT_STREQ(field.GetText().c_str(), "q");

  // The blink: shown for 1000 ms after the last edit, then a toggle each
  // 500 ms.
  EXPECT_TRUE(field->IsCaretShown());
  Frame({}, 900);
  EXPECT_TRUE(field->IsCaretShown());
  Frame({}, 200);
  EXPECT_FALSE(field->IsCaretShown());
  EXPECT_FALSE(field->GetCaretInstance()->IsVisible());
  Frame({}, 400);
  EXPECT_FALSE(field->IsCaretShown());
  Frame({}, 200);
  EXPECT_TRUE(field->IsCaretShown());
  EXPECT_TRUE(field->GetCaretInstance()->IsVisible());

  Frame({"Return"});
  EXPECT_EQ(field->GetState(), Gui::TextEditItemImpl::kState_Idle);
  EXPECT_STREQ(field.GetText().c_str(), "q");
  Frame({"A"});  // no longer editing: nothing is typed in
  EXPECT_STREQ(field.GetText().c_str(), "q");

  // Focused again it edits again; Escape cancels back to focused.
  field->HandleEvent(&focus);
  ASSERT_EQ(field->GetState(), Gui::TextEditItemImpl::kState_Editing);
  Frame({"Escape"});
  EXPECT_EQ(field->GetState(), Gui::TextEditItemImpl::kState_Focused);
  field = Gui::TextEditItem();
  item.Release();
  pGrm->FlushPendingFrees();
  EXPECT_EQ(pGrm->UnloadBundleByName("bootBundles:/Core.bdl"), 0);
}

}  // namespace

namespace {

// A held Backspace deletes one character at once, then nothing until it
// has been held 500 ms, then one every 25 ms.
TEST_F(GameGuiTypingTest, AHeldBackspaceRepeatsAfterHalfASecondThenEvery25Ms) {
  const std::filesystem::path root = m_strRoot;
  std::filesystem::create_directories(root / "DataPC/Bundles");
  std::filesystem::create_directories(root / "UIData/ui_fonts");
  const std::filesystem::path data = test_support::DataFolder();
  if (!std::filesystem::exists(data / "UIData/ui_fonts/font.ttf")) GTEST_SKIP() << "the build's data has no UI font";
  for (const char* pszFile : {"DataPC/Bundles/Core.bdl", "UIData/ui_fonts/font.ttf"})
    std::filesystem::copy_file(data / pszFile, root / pszFile, std::filesystem::copy_options::overwrite_existing);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  ASSERT_EQ(pGrm->LoadBundleFile("bootBundles:/Core.bdl", nullptr, 0), 0);
  Gui::BaseItem item;
  ASSERT_TRUE(item.Create(Gui::Hash("NameEntry")));
  Gui::TextEditItem field(item);
  // Narrow letters at a small size: the whole alphabet fits the field.
  field->SetFontSize(8);
  field->SetMaxLength(32);
  field.SetText(Gui::Text("abcdefghijklmnopqrstuvwxyz"));
  field->Submit(4, At(0.0f, 0.0f));
  ASSERT_NE(field->GetCaretInstance(), nullptr);
  Gui::UserEventImpl focus(Gui::kEvent_FocusGained, field.Get(), 0);
  field->HandleEvent(&focus);
  Frame({});
  auto length = [&] { return std::string(field.GetText().c_str()).size(); };
  Frame({"Backspace"});
  EXPECT_EQ(length(), 25u);
  Frame({"Backspace"}, 200);
  Frame({"Backspace"}, 200);
  EXPECT_EQ(length(), 25u);  // 416 ms held
  Frame({"Backspace"}, 100);
  EXPECT_EQ(length(), 24u);  // past 500 ms: the first repeat
  for (int32_t i = 0; i < 4; ++i) Frame({"Backspace"}, 25);
  EXPECT_EQ(length(), 20u);
  Frame({});
  Frame({}, 600);
  EXPECT_EQ(length(), 20u);
  field.Finish();
  field = Gui::TextEditItem();
  item.Release();
  pGrm->FlushPendingFrees();
  EXPECT_EQ(pGrm->UnloadBundleByName("bootBundles:/Core.bdl"), 0);
}

}  // namespace
