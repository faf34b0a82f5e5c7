// The content tool: the meshes the game's bundles are made with keep what
// the logic reads (clip order and lengths, locator rest transforms) bit for
// bit; the creature has what the poser plays; the clips follow their
// generators; the made files stay the same bytes; bad sources are refused
// with their file and line. The painted textures keep the alpha planes the
// bake and the damage passes read and are drawn in the style; the sea's
// maps tile.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSVertexArrays.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimCurve.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "tests/support/SourceData.h"
#include "tools/bundles/BootBundles.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentClips.h"
#include "tools/content/ContentMeshes.h"
#include "tools/content/ContentShapes.h"
#include "tools/content/ContentTextures.h"

namespace {

std::string ReadFile(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string GoldenPath(const char* pszName) {
  return test_support::SourceDataFolder() + "/../tests/tools/content/golden/" + pszName;
}

bool WritingGolden() {
  const char* psz = std::getenv("ZARNS_WRITE_GOLDEN");
  return psz != nullptr && *psz == '1';
}

Content::Reader SourceReader() {
  return [](const std::string& strPath, std::string& rText) {
    std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
    if (!in) return false;
    rText.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
  };
}

// The mesh descriptors of a bundle's bytes, by resource name.
std::map<std::string, QebPtr<XMeshDescriptor>> ContentMeshes(const std::vector<uint8_t>& bytes) {
  std::map<std::string, QebPtr<XMeshDescriptor>> meshes;
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  pReader->SetStream(pStream);
  IXSerializable* pRead = nullptr;
  pReader->ReadObject(&pRead, nullptr, 0);
  pReader->SetStream(nullptr);
  if (pRead == nullptr) return meshes;
  IXGraphSet* pSet = nullptr;
  if (SUCCEEDED(pRead->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pSet))) && pSet != nullptr) {
    for (uint32_t i = 0; i < pSet->GetGraphCount(); ++i) {
      IXUnknown* pItem = nullptr;
      IXBaseResourceDescriptor* pDescriptor = nullptr;
      if (SUCCEEDED(pSet->GetGraph(i, nullptr, &pItem, nullptr)) && pItem != nullptr &&
          SUCCEEDED(pItem->QueryInterface(IID_IXBaseResourceDescriptor, reinterpret_cast<void**>(&pDescriptor))) &&
          pDescriptor != nullptr) {
        auto* p = static_cast<XBaseResourceDescriptor*>(pDescriptor);
        if (p->GetClass()->IsKindOf(&XMeshDescriptor::c_class))
          meshes[p->GetId()] = static_cast<XMeshDescriptor*>(p);
        pDescriptor->Release();
      }
      if (pItem != nullptr) pItem->Release();
    }
    pSet->Release();
  }
  pRead->Release();
  return meshes;
}

struct ContentBundles {
  ContentBundles() {
    BootBundles::StartClasses();
    std::vector<BootBundles::File> files;
    std::string strError;
    bOk = BootBundles::BuildFolder(test_support::SourceDataFolder(), files, strError);
    EXPECT_TRUE(bOk) << strError;
    for (const BootBundles::File& file : files)
      if (file.strName.size() > 4 && file.strName.compare(file.strName.size() - 4, 4, ".bdl") == 0)
        for (auto& [strName, pMesh] : ContentMeshes(file.bytes)) {
          if (meshes.count(strName) != 0) twice.push_back(strName);
          meshes[strName] = pMesh;
          bundleOf[strName] = file.strName;
        }
  }
  static const ContentBundles& Get() {
    static const ContentBundles s_bundles;
    return s_bundles;
  }
  bool bOk = false;
  std::map<std::string, QebPtr<XMeshDescriptor>> meshes;
  std::vector<std::string> twice;  // meshes of one name in two bundles
  std::map<std::string, std::string> bundleOf;  // mesh name -> the bundle file holding it
};

std::string Bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  char sz[16];
  std::snprintf(sz, sizeof sz, "%08x", u);
  return sz;
}

XMatrix43f CoreMatrix(const XGroup* pGroup) {
  XCore* pCore = pGroup->m_pCore;
  if (pCore == nullptr || !pCore->GetClass()->IsKindOf(&XMatrix::c_class)) return XMatrix43f();
  return static_cast<const XMatrix*>(pCore)->m_Matrix;
}

// Every named group below the root with its rest transform (every core
// from the root down, the group's own included), in walk order.
void RestTransforms(XNode* pNode, const XMatrix43f& mAbove, std::vector<std::pair<std::string, XMatrix43f>>& rOut,
                    bool bRoot) {
  if (pNode == nullptr || !pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  XMatrix43f mHere = mAbove;
  if (pNode->GetClass()->IsKindOf(&XGroup::c_class)) {
    mHere.SetProduct(CoreMatrix(static_cast<XGroup*>(pNode)), mAbove);
    if (!bRoot && pNode->m_Name.GetLength() != 0) rOut.emplace_back(pNode->m_Name.c_str(), mHere);
  }
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    RestTransforms(static_cast<XNode*>(XSListEntry(pChildren, i)), mHere, rOut, false);
}

// What the logic reads of every mesh: each clip at its index with its
// length, and each named group's rest transform, as exact bits.
std::vector<std::string> LogicalShapes(const std::map<std::string, QebPtr<XMeshDescriptor>>& meshes) {
  std::vector<std::string> lines;
  for (const auto& [strName, pMesh] : meshes) {
    if (XAnimClipLibrary* pClips = pMesh->FindGraphObject())
      for (uint32_t i = 0; i < pClips->GetLibraryInfo()->m_nClipCount; ++i) {
        const XAnimClipInfo* pInfo = pClips->GetClipInfo(i);
        lines.push_back("clip " + strName + " " + std::to_string(i) + " " + pInfo->name.c_str() + " " +
                        Bits(pInfo->fLength));
      }
    std::vector<std::pair<std::string, XMatrix43f>> groups;
    RestTransforms(pMesh->GetGraphRootNode(), XMatrix43f(), groups, true);
    for (const auto& [strGroup, m] : groups) {
      std::string s = "node " + strName + " " + strGroup;
      for (float f : {m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33, m.m41, m.m42, m.m43})
        s += " " + Bits(f);
      lines.push_back(s);
    }
  }
  return lines;
}

std::vector<std::string> Lines(const std::string& strText) {
  std::vector<std::string> lines;
  std::istringstream in(strText);
  for (std::string s; std::getline(in, s);)
    if (!s.empty() && s[0] != '#') lines.push_back(s);
  return lines;
}

TEST(ContentToolTest, WhatTheLogicReadsOfEveryMeshStaysBitForBit) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const std::vector<std::string> now = LogicalShapes(bundles.meshes);
  const std::string strPath = GoldenPath("LogicalShapes.txt");
  if (WritingGolden()) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << "# What the logic reads of every mesh of the bundles: each clip at its index\n"
           "# with its length, and each named group's rest transform (12 floats), as\n"
           "# float bits. Every line must still hold; new clips and nodes may follow.\n";
    for (const std::string& s : now) out << s << "\n";
    GTEST_SKIP() << "written " << strPath;
  }
  const std::vector<std::string> golden = Lines(ReadFile(strPath));
  ASSERT_FALSE(golden.empty()) << strPath;
  const std::set<std::string> have(now.begin(), now.end());
  for (const std::string& s : golden) EXPECT_TRUE(have.count(s) != 0) << "no longer holds: " << s;
}

// The descriptor's bytes, as the bundle holds them.
std::vector<uint8_t> MeshBytes(XMeshDescriptor* pMesh) {
  return BootBundles::WriteObjectFile(static_cast<IXBaseResourceDescriptor*>(pMesh));
}

std::string Sha256Text(const std::vector<uint8_t>& bytes) {
  uint8_t digest[kQebSha256DigestSize];
  QebSha256(bytes.data(), bytes.size(), digest);
  std::string s;
  char sz[3];
  for (uint8_t b : digest) {
    std::snprintf(sz, sizeof sz, "%02x", b);
    s += sz;
  }
  return s;
}

// The model entries of the match's bundle and their sources.
std::vector<std::pair<std::string, std::string>> ModelEntries() {
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream in(ReadFile(test_support::SourceDataFolder() + "/Bundles/In-Game.bdl.txt"));
  for (std::string s; std::getline(in, s);) {
    std::istringstream words(s);
    std::string strWord, strName, strSource;
    if (words >> strWord >> strName >> strSource && strWord == "model") entries.emplace_back(strName, strSource);
  }
  return entries;
}

TEST(ContentToolTest, EachMadeModelIsTheSameBytesRunAfterRun) {
  const auto entries = ModelEntries();
  ASSERT_GE(entries.size(), 8u);
  std::string strNow;
  for (const auto& [strName, strSource] : entries) {
    Content::Made first, second;
    std::string strError;
    ASSERT_TRUE(Content::Build(strName, strSource, SourceReader(), first, strError)) << strError;
    ASSERT_TRUE(Content::Build(strName, strSource, SourceReader(), second, strError)) << strError;
    const std::vector<uint8_t> bytes = MeshBytes(first.pMesh.Get());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, MeshBytes(second.pMesh.Get())) << strName;
    strNow += strName + " " + std::to_string(bytes.size()) + " " + Sha256Text(bytes) + "\n";
  }
  const std::string strPath = GoldenPath("ContentDigests.txt");
  if (WritingGolden()) {
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strNow;
    GTEST_SKIP() << "written " << strPath;
  }
  EXPECT_EQ(strNow, ReadFile(strPath)) << "ZARNS_WRITE_GOLDEN=1 refreshes " << strPath;
}

// A clip library's clips by name, their poses and the attributes they drive.
int32_t ClipIndex(XAnimClipLibrary* pClips, const char* pszName) {
  for (uint32_t i = 0; pClips != nullptr && i < pClips->GetLibraryInfo()->m_nClipCount; ++i)
    if (std::strcmp(pClips->GetClipInfo(i)->name.c_str(), pszName) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Every channel's value at the time, by attribute.
std::map<uint32_t, float> ClipPose(XAnimClipLibrary* pClips, const char* pszClip, float fTime) {
  std::map<uint32_t, float> pose;
  const int32_t iClip = ClipIndex(pClips, pszClip);
  if (iClip < 0) return pose;
  AnimCurveSegment segment;
  for (const XAnimChannelRecord& ch : *pClips->GetChannels(static_cast<uint32_t>(iClip)))
    pose[ch.uAttribute] = XAnimCurve::Evaluate(ch, fTime, segment);
  return pose;
}

// The library's attribute of a bone's field component, or -1.
int32_t ClipAttribute(XAnimClipLibrary* pClips, const char* pszBone, const char* pszField, uint8_t uAxis) {
  const uint8_t uField = static_cast<uint8_t>(XTransform::c_class.FindField(pszField)->GetIndex());
  for (uint32_t i = 0; i < pClips->GetLibraryInfo()->m_nAttributeCount; ++i) {
    const XAnimAttribute* p = pClips->GetAttribute(i);
    if (p->path == XString(pszBone) && p->uFieldId == uField && p->uSubEntry == uAxis) return static_cast<int32_t>(i);
  }
  return -1;
}

// Every shape of every model, as the bundle holds it.
void ShapesOf(XNode* pNode, std::vector<XShape*>& rOut) {
  if (pNode == nullptr) return;
  if (pNode->GetClass()->IsKindOf(&XShape::c_class)) rOut.push_back(static_cast<XShape*>(pNode));
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i) ShapesOf(static_cast<XNode*>(XSListEntry(pChildren, i)), rOut);
}

// The creature's model, read from its source.
struct ContentCreature {
  ContentCreature() {
    std::string strError;
    bOk = Content::ReadSources("Content/Creature/Zarn.txt", SourceReader(), style, model, strError) &&
          Content::BuildMesh("Zarn", "Content/Creature/Zarn.txt", style, model, made, strError);
    EXPECT_TRUE(bOk) << strError;
    if (bOk) pClips = made.pMesh->FindGraphObject();
  }
  static const ContentCreature& Get() {
    static const ContentCreature s_creature;
    return s_creature;
  }
  int32_t Clip(const char* pszName) const { return ClipIndex(pClips, pszName); }
  const Content::Clip* Source(const char* pszName) const {
    for (const Content::Clip& clip : model.clips)
      if (clip.strName == pszName) return &clip;
    return nullptr;
  }
  std::map<uint32_t, float> Pose(const char* pszClip, float fTime) const { return ClipPose(pClips, pszClip, fTime); }
  int32_t Attribute(const char* pszBone, const char* pszField, uint8_t uAxis) const {
    return ClipAttribute(pClips, pszBone, pszField, uAxis);
  }
  float Length(const char* pszClip) const { return pClips->GetClipInfo(static_cast<uint32_t>(Clip(pszClip)))->fLength; }

  bool bOk = false;
  Content::Style style;
  Content::Model model;
  Content::Made made;
  XAnimClipLibrary* pClips = nullptr;
};

void ExpectSamePose(const std::map<uint32_t, float>& a, const std::map<uint32_t, float>& b, float fTolerance,
                    const std::string& strWhat) {
  ASSERT_EQ(a.size(), b.size()) << strWhat;
  ASSERT_FALSE(a.empty()) << strWhat;
  for (const auto& [uAttribute, f] : a) EXPECT_NEAR(f, b.at(uAttribute), fTolerance) << strWhat << ", attribute " << uAttribute;
}

TEST(ContentToolTest, TheCreatureHasItsBonesLocatorsAndEveryClipThePoserPlays) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  EXPECT_LE(c.made.uBones, 32u);
  EXPECT_LE(c.made.uTriangles, 3000u);
  EXPECT_GT(c.made.uTriangles, 500u);
  // Named by the poser and its animation groups.
  std::vector<std::string> wanted = {
      "Walk", "WalkTail", "Fall", "Breathe", "Jump", "JumpUp", "Backflip", "Forwardflip", "JumpStart", "Land",
      "SkidToStand", "Recover", "Surrender", "RecoverBurried", "Electrocuted", "Blastflight", "Skid", "Ninjarope",
      "Tarzan", "UnderWater", "UnderWaterMouth", "Vault", "TailAngle1", "TailAngle2", "TintPoisoned",
      "TintElectrocuted", "TintElectrocutedToPoisoned", "TintBurnt", "TintBurntToPoisoned", "TintNone", "HeadRotX",
      "HeadRotY", "EyesUD", "EyesLR", "LeftArmRotY", "LeftArmRotX", "RightArmRotY", "RightArmRotX", "PoseBlend",
      "EmoteBlend", "Base", "Teeth", "Abductee", "A", "Cons", "EI", "FV", "L", "MBP", "O", "QUW", "NoEyebrows",
      "HopLeft", "HopRight", "Team1", "Team2", "Team3", "Team4", "Team5", "Team6"};
  const std::string strGroups = ReadFile(test_support::SourceDataFolder() + "/Scripts/ZarnAnimationGroups.txt");
  size_t uGroupClips = 0;
  for (size_t at = strGroups.find("Anim = \""); at != std::string::npos; at = strGroups.find("Anim = \"", at + 1)) {
    const size_t from = at + 8;
    wanted.push_back(strGroups.substr(from, strGroups.find('"', from) - from));
    ++uGroupClips;
  }
  EXPECT_GE(uGroupClips, 19u);
  for (const std::string& s : wanted) EXPECT_GE(c.Clip(s.c_str()), 0) << s;
  // Every locator hangs under a bone (or a locator that does).
  std::vector<std::pair<std::string, XMatrix43f>> groups;
  RestTransforms(c.made.pMesh->GetGraphRootNode(), XMatrix43f(), groups, true);
  struct Expected {
    const char* pszName;
    float x, y, z;
  };
  for (const Expected& e : {Expected{"Hand_R", 5, 6, 0}, Expected{"FireLocator", 9, 6, 0}, Expected{"Head", 0, 14, 0},
                            Expected{"Vital", 0, 20, 0}, Expected{"Hand_L", -5, 6, 0}, Expected{"Heads", 0.75f, 17.5f, 0},
                            Expected{"Zarn1", 0.75f, 18.25f, 0}}) {
    bool bFound = false;
    for (const auto& [strName, m] : groups)
      if (strName == e.pszName) {
        bFound = true;
        EXPECT_EQ(m.m41, e.x) << e.pszName;
        EXPECT_EQ(m.m42, e.y) << e.pszName;
        EXPECT_EQ(m.m43, e.z) << e.pszName;
      }
    EXPECT_TRUE(bFound) << e.pszName;
  }
  for (const Content::Locator& locator : c.model.locators)
    EXPECT_NE(c.model.FindBone(c.model.bones[static_cast<size_t>(locator.iBone)].strName), -1) << locator.strName;
}

// Every "Poser" block of the equipment files, to its closing brace, with
// the file's name.
std::vector<std::pair<std::string, std::string>> PoserBlocks() {
  std::vector<std::pair<std::string, std::string>> blocks;
  const std::string strEquip = test_support::SourceDataFolder() + "/Scripts/equip";
  for (const auto& entry : std::filesystem::directory_iterator(strEquip)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string strText = ReadFile(entry.path().string());
    for (size_t uAt = strText.find("Poser ="); uAt != std::string::npos;
         uAt = strText.find("Poser =", uAt + 1)) {
      size_t uEnd = strText.find('{', uAt);
      for (int iDepth = 0; uEnd < strText.size(); ++uEnd) {
        iDepth += strText[uEnd] == '{' ? 1 : strText[uEnd] == '}' ? -1 : 0;
        if (iDepth == 0) break;
      }
      blocks.emplace_back(entry.path().filename().string(), strText.substr(uAt, uEnd - uAt));
    }
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// Every creature clip an equipment's "Poser" block names is the creature's,
// and as long as "Breathe": the length a gadget phase whose clip is missing
// takes, so naming the clips changes no phase's length. The shoulder
// launcher's shot kicks the arm back from wherever the aim holds it: its
// fire pose, which the aim fades back into, follows the aim clip at every
// aim time (a fire pose at one fixed angle would jerk the launcher there).
TEST(ContentToolTest, EveryClipAPoserNamesIsTheCreaturesAsLongAsBreatheAndTheKickFollowsTheAim) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  const std::regex named("\\b(Draw|Hold|HoldIdle|Aim|PreFire|Fire|PreLoop|Loop|LeftRight|Overlay)Anim = \"([^\"]+)\";");
  const float fBreathe = c.Length("Breathe");
  unsigned uNames = 0;
  for (const auto& [strFile, strBlock] : PoserBlocks()) {
    for (auto it = std::sregex_iterator(strBlock.begin(), strBlock.end(), named);
         it != std::sregex_iterator(); ++it) {
      const std::string strClip = (*it)[2];
      SCOPED_TRACE(strFile + ": " + std::string((*it)[1]) + "Anim " + strClip);
      ++uNames;
      ASSERT_GE(c.Clip(strClip.c_str()), 0) << "not a clip of the creature";
      EXPECT_FLOAT_EQ(c.Length(strClip.c_str()), fBreathe);
    }
  }
  EXPECT_GE(uNames, 4u);  // the bazooka's draw, hold, aim and fire
  const int32_t iArm = c.Attribute("Arm_R", "Rotate", 2);
  ASSERT_GE(iArm, 0);
  for (float fAim : {0.0f, 0.4f, 0.8f, 1.0f, 1.3f, 1.7f, 2.0f}) {
    const float fAimed = c.Pose("ShoulderAim", fAim).at(static_cast<uint32_t>(iArm));
    const float fKicked = c.Pose("ShoulderFire", fAim).at(static_cast<uint32_t>(iArm));
    EXPECT_GT(fKicked - fAimed, 0.1f) << "aim time " << fAim;
    EXPECT_LT(fKicked - fAimed, 0.2f) << "aim time " << fAim;
  }
  // Level at aim time 1, as the hold shows it; up and down either side.
  EXPECT_NEAR(c.Pose("ShoulderAim", 1.0f).at(static_cast<uint32_t>(iArm)), 0.0f, 1e-3f);
  EXPECT_LT(c.Pose("ShoulderAim", 0.0f).at(static_cast<uint32_t>(iArm)), -0.5f);
  EXPECT_GT(c.Pose("ShoulderAim", 2.0f).at(static_cast<uint32_t>(iArm)), 0.5f);
}

// The creature holds each family's equipment with that family's own clips:
// every held member of a family table (and the bazooka and grenade, whose
// models have sources of their own) names a draw, hold, aim and fire of one
// set, the same set for the whole family and another for each family. A
// draw ends in the pose its hold keeps (no jump as the hold takes over); the
// aim turns the arm alone, level at aim time 1 (where the hold shows it)
// and up and down either side.
TEST(ContentToolTest, EachHeldFamilyHoldsAndAimsItsEquipmentWithItsOwnSetOfClips) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  std::map<std::string, std::string> familyOf = {{"Bazooka", "TubeLauncher"}, {"Grenade", "ThrownRound"}};
  {
    std::string strText, strError;
    ASSERT_TRUE(SourceReader()("Content/Equipment/Families.txt", strText));
    std::vector<Content::FamilyRow> rows;
    ASSERT_TRUE(Content::ReadFamilies("Families.txt", strText, c.style, rows, strError)) << strError;
    for (const Content::FamilyRow& row : rows) familyOf.emplace(row.strMesh, row.strFamily);
  }
  const int32_t iArm = c.Attribute("Arm_R", "Rotate", 2);
  ASSERT_GE(iArm, 0);
  const std::regex key("\\b(ResourceMesh|DrawAnim|HoldAnim|AimAnim|FireAnim|FireAnimType) = \"([^\"]*)\";");
  std::map<std::string, std::set<std::string>> setsOfFamily;
  std::map<std::string, std::set<std::string>> familiesOfSet;
  unsigned uHeld = 0;
  for (const auto& [strFile, strBlock] : PoserBlocks()) {
    std::map<std::string, std::string> values;
    for (auto it = std::sregex_iterator(strBlock.begin(), strBlock.end(), key); it != std::sregex_iterator();
         ++it)
      values[(*it)[1]] = (*it)[2];
    const auto family = familyOf.find(values["ResourceMesh"]);
    if (family == familyOf.end()) continue;  // nothing in the hand, or a mesh of no family
    SCOPED_TRACE(strFile + " (" + family->second + ")");
    ++uHeld;
    const std::string& strDraw = values["DrawAnim"];
    ASSERT_TRUE(strDraw.size() > 4 && strDraw.compare(strDraw.size() - 4, 4, "Draw") == 0)
        << "draw \"" << strDraw << '"';
    const std::string strSet = strDraw.substr(0, strDraw.size() - 4);
    EXPECT_EQ(values["HoldAnim"], strSet + "Hold");
    EXPECT_EQ(values["AimAnim"], strSet + "Aim");
    const std::string& strFire = values["FireAnim"];
    ASSERT_FALSE(strFire.empty()) << "no fire clip";
    EXPECT_EQ(strFire.rfind(strSet, 0), 0u) << "fire \"" << strFire << "\" of another set";
    setsOfFamily[family->second].insert(strSet);
    familiesOfSet[strSet].insert(family->second);
    // The hold keeps where the draw ends.
    const std::map<uint32_t, float> held = c.Pose((strSet + "Hold").c_str(), 0.0f);
    const std::map<uint32_t, float> drawn = c.Pose(strDraw.c_str(), c.Length(strDraw.c_str()));
    ASSERT_FALSE(held.empty());
    for (const auto& [uAttribute, f] : held) {
      ASSERT_EQ(drawn.count(uAttribute), 1u) << "the draw leaves attribute " << uAttribute << " to the hold";
      EXPECT_NEAR(drawn.at(uAttribute), f, 1e-3f) << "attribute " << uAttribute;
    }
    // The aim turns the arm, and only the arm.
    const std::string strAim = strSet + "Aim";
    EXPECT_EQ(c.Pose(strAim.c_str(), 1.0f).size(), 1u);
    EXPECT_NEAR(c.Pose(strAim.c_str(), 1.0f).at(static_cast<uint32_t>(iArm)), 0.0f, 1e-3f);
    EXPECT_LT(c.Pose(strAim.c_str(), 0.0f).at(static_cast<uint32_t>(iArm)), -0.5f);
    EXPECT_GT(c.Pose(strAim.c_str(), 2.0f).at(static_cast<uint32_t>(iArm)), 0.5f);
  }
  EXPECT_GE(uHeld, 30u);
  for (const char* pszFamily : {"TubeLauncher", "Firearm", "ThrownRound", "Melee", "Tool"})
    EXPECT_EQ(setsOfFamily[pszFamily].size(), 1u) << pszFamily << " is held with more than one set, or none";
  for (const auto& [strSet, families] : familiesOfSet)
    EXPECT_EQ(families.size(), 1u) << strSet << " serves more than one family";
}

// The creature is drawn as large as the logic holds it: its rest pose fills
// the creature's collision mask (the cut [24, 46) x [18, 54) of the mask
// picture, about its focus (34, 38); picture rows run down, the model's y
// up) and its feet stand where the mask ends below.
TEST(ContentToolTest, TheCreatureFillsItsCollisionMask) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  std::vector<unsigned char> pixels;
  unsigned uWidth = 0, uHeight = 0;
  ASSERT_EQ(lodepng::decode(pixels, uWidth, uHeight, test_support::SourceDataFolder() + "/Textures/Masks.png"), 0u);
  float afMaskLo[2] = {1e9f, 1e9f}, afMaskHi[2] = {-1e9f, -1e9f};
  for (unsigned y = 18; y < 54 && y < uHeight; ++y)
    for (unsigned x = 24; x < 46 && x < uWidth; ++x) {
      const unsigned char* p = &pixels[(static_cast<size_t>(y) * uWidth + x) * 4];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0) continue;
      const float afCell[2][2] = {{static_cast<float>(x) - 34.0f, static_cast<float>(x) + 1.0f - 34.0f},
                                  {38.0f - static_cast<float>(y) - 1.0f, 38.0f - static_cast<float>(y)}};
      for (int k = 0; k < 2; ++k) {
        afMaskLo[k] = std::min(afMaskLo[k], afCell[k][0]);
        afMaskHi[k] = std::max(afMaskHi[k], afCell[k][1]);
      }
    }
  ASSERT_LT(afMaskLo[0], afMaskHi[0]);
  // The rest pose: bones carry only offsets; parts under a hidden bone (a
  // tint, a team's shirt) lie within the body.
  float afLo[2] = {1e9f, 1e9f}, afHi[2] = {-1e9f, -1e9f};
  for (const Content::Part& part : c.model.parts) {
    float afAt[3] = {0.0f, 0.0f, 0.0f};
    bool bShown = true;
    for (int32_t b = part.iBone; b >= 0; b = c.model.bones[static_cast<size_t>(b)].iParent) {
      const Content::Bone& bone = c.model.bones[static_cast<size_t>(b)];
      bShown = bShown && bone.fScale != 0.0f;
      for (int k = 0; k < 3; ++k) afAt[k] += bone.afAt[k];
    }
    if (!bShown) continue;
    std::vector<Content::Triangle> triangles;
    Content::MakeShape(part, triangles);
    for (const Content::Triangle& t : triangles)
      for (const Content::Corner& corner : t)
        for (int k = 0; k < 2; ++k) {
          afLo[k] = std::min(afLo[k], corner.p[k] + afAt[k]);
          afHi[k] = std::max(afHi[k], corner.p[k] + afAt[k]);
        }
  }
  for (int k = 0; k < 2; ++k) {
    const float fMask = afMaskHi[k] - afMaskLo[k];
    EXPECT_GE(afLo[k], afMaskLo[k] - 1.5f) << "axis " << k;
    EXPECT_LE(afHi[k], afMaskHi[k] + 1.5f) << "axis " << k;
    EXPECT_GE(afHi[k] - afLo[k], 0.8f * fMask) << "axis " << k;
  }
  EXPECT_NEAR(afLo[1], afMaskLo[1], 1.0f) << "the feet stand on the mask's lowest row";
}

// The creature is drawn squashed to a hundredth of its depth, which leaves
// the depth buffer too little between a shirt laid over the body and the
// body: each team's shirt is the body's own middle rings instead, meeting
// the body's ends edge to edge, and no fill of the body lies under it. One
// outline, not one per team, goes round the middle.
TEST(ContentToolTest, EachShirtIsTheBodysMiddleMeetingItsEndsEdgeToEdge) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  const int32_t iBody = c.model.FindBone("Body");
  auto cornersOf = [&](const Content::Part& part) {
    std::vector<Content::Triangle> triangles;
    Content::MakeShape(part, triangles);
    std::vector<std::array<float, 3>> corners;
    for (const Content::Triangle& t : triangles)
      for (const Content::Corner& k : t) corners.push_back({k.p[0], k.p[1], k.p[2]});
    return corners;
  };
  std::vector<std::array<float, 3>> body, bodyOutlineOnly;
  for (const Content::Part& part : c.model.parts) {
    if (part.iBone != iBody) continue;
    const auto corners = cornersOf(part);
    (part.bFill ? body : bodyOutlineOnly).insert((part.bFill ? body : bodyOutlineOnly).end(), corners.begin(), corners.end());
  }
  ASSERT_FALSE(bodyOutlineOnly.empty()) << "the outline round the middle";
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const int32_t iBand = c.model.FindBone(("Band" + std::to_string(n)).c_str());
    const Content::Part* pShirt = nullptr;
    for (const Content::Part& part : c.model.parts)
      if (part.iBone == iBand) pShirt = &part;
    ASSERT_NE(pShirt, nullptr);
    EXPECT_FALSE(pShirt->bOutline);
    const auto shirt = cornersOf(*pShirt);
    float fLow = 1e9f, fHigh = -1e9f;
    for (const auto& p : shirt) {
      fLow = std::min(fLow, p[1]);
      fHigh = std::max(fHigh, p[1]);
    }
    EXPECT_GT(fHigh - fLow, 12.0f) << "the shirt shows";
    // Every corner of the shirt's edges is a corner of the body's ends, and
    // no corner of the body's fill lies strictly between them.
    size_t uShared = 0;
    for (const auto& p : shirt)
      if (p[1] == fLow || p[1] == fHigh) {
        EXPECT_NE(std::find(body.begin(), body.end(), p), body.end()) << p[0] << " " << p[1] << " " << p[2];
        ++uShared;
      }
    EXPECT_GT(uShared, 0u);
    for (const auto& p : body) EXPECT_FALSE(p[1] > fLow && p[1] < fHigh) << p[1];
    // The outline alone spans the same middle.
    for (const auto& p : bodyOutlineOnly) EXPECT_TRUE(p[1] >= fLow && p[1] <= fHigh) << p[1];
  }
}

TEST(ContentToolTest, TheCreaturesClipsJoinWhereTheLogicJoinsThem) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  // Clips the logic wraps or restarts end as they begin.
  for (const Content::Clip& clip : c.model.clips)
    if (clip.eKind == Content::ClipKind::kCycle)
      ExpectSamePose(c.Pose(clip.strName.c_str(), 0.0f), c.Pose(clip.strName.c_str(), clip.fLength), 1e-4f,
                     clip.strName + " at 0 and at its length");
  ExpectSamePose(c.Pose("JumpStart", c.Length("JumpStart")), c.Pose("Jump", 0.0f), 1e-4f, "JumpStart into Jump");
  for (const char* psz : {"Land", "SkidToStand", "Recover"})
    ExpectSamePose(c.Pose(psz, c.Length(psz)), c.Pose("Breathe", 0.0f), 1e-4f, std::string(psz) + " into Breathe");
  // Flips turn the root by exactly a whole turn about z.
  const uint8_t uRotate = static_cast<uint8_t>(XTransform::c_class.FindField("Rotate")->GetIndex());
  uint32_t uRootTurn = 0;
  while (uRootTurn < c.pClips->GetLibraryInfo()->m_nAttributeCount &&
         !(c.pClips->GetAttribute(uRootTurn)->path == XString("Root") &&
           c.pClips->GetAttribute(uRootTurn)->uFieldId == uRotate && c.pClips->GetAttribute(uRootTurn)->uSubEntry == 2))
    ++uRootTurn;
  ASSERT_LT(uRootTurn, c.pClips->GetLibraryInfo()->m_nAttributeCount);
  const float fTurn = 6.2831855f;
  for (const auto& [pszFlip, fTurns] : {std::pair{"Backflip", 1.0f}, std::pair{"Forwardflip", -1.0f}}) {
    EXPECT_EQ(c.Pose(pszFlip, c.Length(pszFlip)).at(uRootTurn) - c.Pose(pszFlip, 0.0f).at(uRootTurn), fTurns * fTurn)
        << pszFlip;
  }
  // The tail is posed by time: straight at 1, bent either way at 0 and 2.
  for (const char* psz : {"TailAngle1", "TailAngle2"}) {
    const auto straight = c.Pose(psz, 1.0f);
    ASSERT_EQ(straight.size(), 1u) << psz;
    EXPECT_NEAR(straight.begin()->second, 0.0f, 1e-6f) << psz;
    EXPECT_LT(c.Pose(psz, 0.0f).begin()->second, -0.2f) << psz;
    EXPECT_GT(c.Pose(psz, 2.0f).begin()->second, 0.2f) << psz;
  }
}

// A tint poses the body's colour channel ("Tint", its scale red green
// blue) in its palette colour ("TintNone" white), a team clip the shirt of
// its colour; both drive nothing else, so they play beside the body's clips.
TEST(ContentToolTest, TintsPoseTheBodysColourChannelAndTeamClipsItsBand) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  struct Case {
    const char* pszClip;
    float fTime;
    const char* pszColour;  // the palette's
  };
  const Case cases[] = {{"TintNone", 0.5f, "TintNone"},
                        {"TintPoisoned", 0.5f, "TintPoisoned"},
                        {"TintElectrocuted", 0.5f, "TintElectrocuted"},
                        {"TintElectrocutedToPoisoned", 0.0f, "TintElectrocuted"},
                        {"TintElectrocutedToPoisoned", 1.0f, "TintPoisoned"},
                        {"TintBurnt", 1.0f, "TintBurnt"},
                        {"TintBurnt", 2.4f, "TintBurnt"},
                        {"TintBurnt", 3.0f, "TintNone"},
                        {"TintBurntToPoisoned", 0.0f, "TintBurnt"},
                        {"TintBurntToPoisoned", 3.0f, "TintPoisoned"}};
  const Content::Colour* pWhite = c.style.Find("TintNone");
  ASSERT_NE(pWhite, nullptr);
  EXPECT_EQ(pWhite->r + pWhite->g + pWhite->b, 3.0f);
  for (const Case& k : cases) {
    const auto pose = c.Pose(k.pszClip, k.fTime);
    EXPECT_EQ(pose.size(), 3u) << k.pszClip;
    const Content::Colour* pColour = c.style.Find(k.pszColour);
    ASSERT_NE(pColour, nullptr) << k.pszColour;
    const float afWant[3] = {pColour->r, pColour->g, pColour->b};
    for (uint8_t uAxis = 0; uAxis < 3; ++uAxis) {
      const int32_t iAttribute = c.Attribute("Tint", "Scale", uAxis);
      ASSERT_GE(iAttribute, 0);
      EXPECT_NEAR(pose.at(static_cast<uint32_t>(iAttribute)), afWant[uAxis], 1e-4f)
          << k.pszClip << " at " << k.fTime << ", axis " << int(uAxis);
    }
  }
  // Half way through its fade a burn is between burnt and none.
  const float fHalf = c.Pose("TintBurnt", 2.7f).at(static_cast<uint32_t>(c.Attribute("Tint", "Scale", 0)));
  EXPECT_GT(fHalf, c.style.Find("TintBurnt")->r + 0.1f);
  EXPECT_LT(fHalf, 0.9f);
  for (int n = 1; n <= 6; ++n) {
    const std::string strClip = "Team" + std::to_string(n);
    const auto pose = c.Pose(strClip.c_str(), 0.5f);
    EXPECT_EQ(pose.size(), 18u) << strClip;
    for (int b = 1; b <= 6; ++b) {
      const int32_t iAttribute = c.Attribute(("Band" + std::to_string(b)).c_str(), "Scale", 1);
      ASSERT_GE(iAttribute, 0);
      EXPECT_EQ(pose.at(static_cast<uint32_t>(iAttribute)), b == n ? 1.0f : 0.0f) << strClip << " band " << b;
    }
  }
  // The body clips leave the tint and the shirts to them.
  for (const char* psz : {"Band1", "Tint"}) {
    const int32_t iAttribute = c.Attribute(psz, "Scale", 0);
    EXPECT_EQ(c.Pose("Walk", 0.1f).count(static_cast<uint32_t>(iAttribute)), 0u) << psz;
  }
}

// The body itself takes the tint: its skin-coloured fill (body, head, arms,
// feet, tail) is drawn in the tinted material, and nothing else is: not the
// eyes, mouth, brows or shirt, nor the outline, and no skin lies over it.
TEST(ContentToolTest, TheCreaturesSkinIsDrawnInItsTintedMaterialAlone) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  EXPECT_EQ(c.model.strTintMaterial, "Zarn_Body_Tinted");
  const Content::Colour skins[] = {*c.style.Find("Skin"), *c.style.Find("SkinDark")};
  // A colour one of the lit bands of a skin colour gives.
  auto isSkin = [&](const float* p) {
    for (const Content::Colour& k : skins) {
      const float f = p[0] / k.r;
      if (std::fabs(p[1] - f * k.g) < 1e-4f && std::fabs(p[2] - f * k.b) < 1e-4f) return true;
    }
    return false;
  };
  std::vector<XShape*> shapes;
  ShapesOf(c.made.pMesh->GetGraphRootNode(), shapes);
  uint32_t uTintedShapes = 0, uSkinVertices = 0;
  for (XShape* pShape : shapes) {
    ASSERT_TRUE(pShape->m_pShader && pShape->m_pShader->GetClass()->IsKindOf(&XSimpleShader::c_class));
    const bool bTinted = static_cast<XSimpleShader*>(pShape->m_pShader)->m_Name == XString("Zarn_Body_Tinted");
    if (!bTinted) {
      EXPECT_STREQ(static_cast<XSimpleShader*>(pShape->m_pShader)->m_Name.c_str(), "ContentCel");
    }
    uTintedShapes += bTinted ? 1 : 0;
    auto* pSet = static_cast<XIndexedTriangleSet*>(pShape->m_pGeometry);
    XSVertexArray colours;
    ASSERT_TRUE(XSGetVertexArray(pSet->m_pColorSet, &colours));
    const auto* pColour = reinterpret_cast<const float*>(colours.Data());
    for (uint32_t v = 0; v < colours.VertexCount(); ++v) {
      const bool bSkin = isSkin(pColour + 4 * v);
      EXPECT_EQ(bSkin, bTinted) << pShape->m_Name.c_str() << " vertex " << v;
      uSkinVertices += bSkin ? 1 : 0;
    }
  }
  EXPECT_GE(uTintedShapes, 1u);
  EXPECT_GT(uSkinVertices, 300u);
  // The channel is a bone of its own with nothing drawn on it.
  const int32_t iTint = c.model.FindBone("Tint");
  ASSERT_GE(iTint, 0);
  for (const Content::Part& part : c.model.parts) EXPECT_NE(part.iBone, iTint);
  EXPECT_EQ(c.model.FindBone("Tint_Poisoned"), -1);
}

TEST(ContentToolTest, EveryCurveStaysWithinItsToleranceOfTheGenerator) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  const std::vector<Content::Target> body = Content::BodyTargets(c.model);
  size_t uKeys = 0, uSamples = 0;
  for (const Content::Clip& clip : c.model.clips) {
    const std::vector<Content::ChannelKeys> channels = Content::SampleClip(c.model, clip, body);
    for (const Content::ChannelKeys& channel : channels) {
      XAnimChannelRecord record;
      record.uFlags = XAnimChannelRecord::kMustContribute;
      record.keys = channel.keys;
      uKeys += record.keys.size();
      AnimCurveSegment segment;
      // 240 times a second, between the keys as well as on them.
      const uint32_t n = static_cast<uint32_t>(std::ceil(clip.fLength * 240.0f));
      float fWorst = 0.0f;
      for (uint32_t i = 0; i <= n; ++i) {
        const float t = clip.fLength * static_cast<float>(i) / static_cast<float>(n);
        fWorst = std::max(fWorst, std::fabs(XAnimCurve::Evaluate(record, t, segment) -
                                            Content::Value(c.model, clip, channel.target, t)));
        ++uSamples;
      }
      EXPECT_LE(fWorst, Content::kThinTolerance) << clip.strName << " bone " << channel.target.iBone;
    }
  }
  // Thinned: fewer keys than 30 a second would give.
  EXPECT_LT(uKeys * 240, uSamples * 30 / 2);
}

// The clip played on the creature's own graph through an animation
// instance: the hand bone's rotation is the generator's at the clip time,
// also where the logic wraps its time.
TEST(ContentToolTest, PlayingWalkPosesTheHandAsTheGeneratorDoes) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  QebPtr<XAnimInstance> pInstance = new XAnimInstance();
  ASSERT_EQ(pInstance->SetClipLibrary(c.pClips), 0);
  ASSERT_EQ(pInstance->Bind(c.made.pMesh->GetGraphRootNode()), 0);
  const int32_t iWalk = c.Clip("Walk");
  ASSERT_GE(iWalk, 0);
  const Content::Clip& walk = *c.Source("Walk");
  std::vector<std::pair<const char*, int32_t>> bones;
  for (const char* psz : {"Wrist_R", "ForeArm_R", "Arm_R", "Foot_L"}) bones.emplace_back(psz, c.model.FindBone(psz));
  const float L = walk.fLength;
  for (const float t : {0.0f, L / 2.0f, L - 0.001f, std::fmod(1.3f * L, L)}) {
    pInstance->SetClipTime(static_cast<uint32_t>(iWalk), t, 1.0f);
    pInstance->SetClipWeight(static_cast<uint32_t>(iWalk), 1.0f);
    pInstance->SetTime(0.0f);
    ASSERT_EQ(pInstance->Evaluate(), 0);
    std::vector<std::pair<std::string, XMatrix43f>> groups;
    for (const auto& [pszBone, iBone] : bones) {
      XGroup* pGroup = nullptr;
      std::vector<XNode*> stack{c.made.pMesh->GetGraphRootNode()};
      while (!stack.empty() && pGroup == nullptr) {
        XNode* p = stack.back();
        stack.pop_back();
        if (p->GetClass()->IsKindOf(&XGroup::c_class) && std::strcmp(p->m_Name.c_str(), pszBone) == 0)
          pGroup = static_cast<XGroup*>(p);
        if (p->GetClass()->IsKindOf(&XInteriorNode::c_class))
          for (uint32_t i = 0; i < XSListCount(static_cast<XInteriorNode*>(p)->m_Children); ++i)
            stack.push_back(static_cast<XNode*>(XSListEntry(static_cast<XInteriorNode*>(p)->m_Children, i)));
      }
      ASSERT_NE(pGroup, nullptr) << pszBone;
      const auto* pMove = static_cast<const XTransform*>(pGroup->m_pCore);
      for (uint8_t uAxis = 0; uAxis < 3; ++uAxis) {
        const Content::Target target{iBone, Content::Field::kRotate, uAxis};
        const float fRotate = uAxis == 0 ? pMove->m_Rotate.x : uAxis == 1 ? pMove->m_Rotate.y : pMove->m_Rotate.z;
        EXPECT_NEAR(fRotate, Content::Value(c.model, walk, target, t), 1e-4f) << pszBone << " at " << t;
      }
    }
  }
  // The hand swings: the pose is not the rest pose throughout.
  EXPECT_GT(std::fabs(Content::Value(c.model, walk, {c.model.FindBone("Arm_R"), Content::Field::kRotate, 2}, 0.0f) -
                      Content::Value(c.model, walk, {c.model.FindBone("Arm_R"), Content::Field::kRotate, 2}, L / 4)),
            0.2f);
}

TEST(ContentToolTest, HeldEquipmentAndTheOtherModelsAreInTheBundle) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  for (const char* psz : {"Zarn", "Bazooka", "Grenade", "TopHat", "Cu_HatTarget_01", "IO_DeathPlunger_01", "Surrender",
                          "HU_ThoughtBubble_01"}) {
    ASSERT_TRUE(bundles.meshes.count(psz) != 0) << psz;
    std::vector<std::pair<std::string, XMatrix43f>> groups;
    RestTransforms(bundles.meshes.at(psz)->GetGraphRootNode(), XMatrix43f(), groups, true);
    EXPECT_FALSE(groups.empty()) << psz;
  }
  std::vector<std::pair<std::string, XMatrix43f>> groups;
  RestTransforms(bundles.meshes.at("Bazooka")->GetGraphRootNode(), XMatrix43f(), groups, true);
  bool bMuzzle = false;
  for (const auto& [strName, m] : groups)
    if (strName == "muzzleLocator") bMuzzle = m.m41 == 14.0f && m.m42 == 2.0f && m.m43 == 0.0f;
  EXPECT_TRUE(bMuzzle);
  XAnimClipLibrary* pPlunger = bundles.meshes.at("IO_DeathPlunger_01")->FindGraphObject();
  ASSERT_NE(pPlunger, nullptr);
  EXPECT_STREQ(pPlunger->GetClipInfo(0)->name.c_str(), "Die");
  XAnimClipLibrary* pBubble = bundles.meshes.at("HU_ThoughtBubble_01")->FindGraphObject();
  ASSERT_NE(pBubble, nullptr);
  EXPECT_EQ(pBubble->GetLibraryInfo()->m_nClipCount, 17u);
}


// The match draws the models in its transparent passes, with the program of
// plain shapes: each shape is of the transparent class, and its geometry
// holds the float positions and colours that program reads.
TEST(ContentToolTest, EveryShapeIsOfTheTransparentClassWithFloatPositionsAndColours) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  for (const char* pszModel : {"Zarn", "Bazooka", "Grenade", "TopHat", "Cu_HatTarget_01", "IO_DeathPlunger_01",
                               "Surrender", "HU_ThoughtBubble_01", "MuzzleFlash", "Cartridge", "FirePunchFlame",
                               "BatFlame", "LaserSight", "LaserFlare", "Shotgun", "IO_Sheep_01"}) {
    const std::string strName = pszModel;
    ASSERT_TRUE(bundles.meshes.count(strName) != 0) << strName;
    std::vector<XShape*> shapes;
    ShapesOf(bundles.meshes.at(strName)->GetGraphRootNode(), shapes);
    EXPECT_FALSE(shapes.empty()) << strName;
    for (XShape* pShape : shapes) {
      EXPECT_EQ((pShape->m_Flags >> 1) & 3u, 1u) << strName << " " << pShape->m_Name.c_str();
      ASSERT_NE(pShape->m_pGeometry, nullptr) << strName;
      ASSERT_TRUE(pShape->m_pGeometry->GetClass()->IsKindOf(&XIndexedTriangleSet::c_class)) << strName;
      auto* pSet = static_cast<XIndexedTriangleSet*>(pShape->m_pGeometry);
      ASSERT_TRUE(pSet->m_pCoordSet != nullptr && pSet->m_pCoordSet->GetClass() == &XCoord3fSet::c_class) << strName;
      ASSERT_TRUE(pSet->m_pColorSet != nullptr && pSet->m_pColorSet->GetClass() == &XColor4fSet::c_class) << strName;
      EXPECT_GT(pSet->m_PrimitiveCount, 0u) << strName;
    }
  }
}

// Every skin shape carries the bounds of its rest pose, kept as made: the
// box and the sphere round every vertex it holds, the sphere no wider than
// the box's corners, so depth sorting and culling by them see the shape
// where it stands.
TEST(ContentToolTest, EverySkinShapesBoundsHoldItsRestVertices) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  uint32_t uShapes = 0;
  for (const auto& [strName, pMesh] : bundles.meshes) {
    std::vector<XShape*> shapes;
    ShapesOf(pMesh->GetGraphRootNode(), shapes);
    for (XShape* pShape : shapes) {
      if (!pShape->GetClass()->IsKindOf(&XSkinShape::c_class)) continue;
      ++uShapes;
      const std::string strWhat = strName + " " + pShape->m_Name.c_str();
      const XBoundSphere& s = pShape->m_Bounds;
      const XBoundBox& box = pShape->m_BoundBox;
      ASSERT_FALSE(s.IsEmpty()) << strWhat;
      ASSERT_FALSE(box.IsEmpty()) << strWhat;
      EXPECT_EQ(pShape->m_BoundMode, kUpdateModeStatic) << strWhat;
      const XVector3f lo = box.GetMin(), hi = box.GetMax();
      const float fHalfDiagonal = 0.5f * std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y) +
                                                   (hi.z - lo.z) * (hi.z - lo.z));
      EXPECT_LE(s.Radius, fHalfDiagonal * 1.001f + 1e-3f) << strWhat;
      auto* pSet = static_cast<XGeoSet*>(pShape->m_pGeometry);
      XSVertexArray coords;
      ASSERT_TRUE(XSGetVertexArray(pSet->m_pCoordSet, &coords)) << strWhat;
      const auto* p = reinterpret_cast<const float*>(coords.Data());
      float fWorst = -1.0f;
      for (uint32_t v = 0; v < coords.VertexCount(); ++v) {
        const XVector3f at{p[3 * v], p[3 * v + 1], p[3 * v + 2]};
        EXPECT_TRUE(box.Contains(at)) << strWhat << " vertex " << v;
        const float dx = at.x - s.x, dy = at.y - s.y, dz = at.z - s.z;
        fWorst = std::max(fWorst, std::sqrt(dx * dx + dy * dy + dz * dz) - s.Radius);
      }
      EXPECT_LE(fWorst, 0.0f) << strWhat;
      // Snug: the farthest vertex lies on the sphere (to the width kept for rounding).
      EXPECT_GE(fWorst, -(s.Radius * 0.001f + 1e-3f)) << strWhat;
    }
  }
  EXPECT_GT(uShapes, 20u);
  // The creature's shapes together span it, feet (16 below its origin) to
  // the top of its head.
  std::vector<XShape*> shapes;
  ShapesOf(bundles.meshes.at("Zarn")->GetGraphRootNode(), shapes);
  XBoundBox all;
  all.SetEmpty();
  for (XShape* pShape : shapes) {
    all.Extend(pShape->m_BoundBox.GetMin());
    all.Extend(pShape->m_BoundBox.GetMax());
  }
  EXPECT_LT(all.GetMin().y, -15.0f);
  EXPECT_GT(all.GetMax().y, 14.0f);
}

// Each bone of a skin: the group holding it, that group's parent group and
// its rest transform in the model.
struct SkinBoneAt {
  std::string strGroup, strParent;
  XMatrix43f rest;
};
void SkinBonesOf(XNode* pNode, const XMatrix43f& mAbove, const std::string& strParent,
                 std::map<const XBone*, SkinBoneAt>& rOut) {
  if (pNode == nullptr || !pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  XMatrix43f mHere = mAbove;
  std::string strHere = strParent;
  if (pNode->GetClass()->IsKindOf(&XGroup::c_class)) {
    mHere.SetProduct(CoreMatrix(static_cast<XGroup*>(pNode)), mAbove);
    strHere = pNode->m_Name.c_str();
  }
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i) {
    auto* pChild = static_cast<XNode*>(XSListEntry(pChildren, i));
    if (pChild != nullptr && pChild->GetClass()->IsKindOf(&XBone::c_class))
      rOut[static_cast<XBone*>(pChild)] = SkinBoneAt{strHere, strParent, mHere};
    else
      SkinBonesOf(pChild, mHere, strHere, rOut);
  }
}

// The skin's skeleton, read back from the bundle: joint j is palette bone j,
// named as the group that holds it, numbered under its parent group's
// joint (255 under the mesh's root), with that bone's bind pose and, in the
// model, the rest that pose undoes.
TEST(ContentToolTest, EachSkinsSkeletonListsItsJointsAsTheBonesStand) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  for (const char* pszModel : {"Zarn", "Bazooka", "HU_ThoughtBubble_01"}) {
    const std::string strName = pszModel;
    SCOPED_TRACE(strName);
    XNode* pRoot = bundles.meshes.at(strName)->GetGraphRootNode();
    std::map<const XBone*, SkinBoneAt> bones;
    SkinBonesOf(pRoot, XMatrix43f(), "", bones);
    std::vector<XShape*> shapes;
    ShapesOf(pRoot, shapes);
    ASSERT_FALSE(shapes.empty());
    auto* pShape = static_cast<XSkinShape*>(shapes[0]);
    XSkin* pSkin = nullptr;
    QebArray* pChildren = static_cast<XInteriorNode*>(pRoot)->m_Children;
    for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
      if (XContainer* p = XSListEntry(pChildren, i); p != nullptr && p->GetClass()->IsKindOf(&XSkin::c_class))
        pSkin = static_cast<XSkin*>(p);
    ASSERT_NE(pSkin, nullptr);
    ASSERT_NE(pSkin->m_Skeleton, nullptr);
    ASSERT_TRUE(pSkin->m_Skeleton->GetClass()->IsKindOf(&XSkeleton::c_class));
    const auto* pSkeleton = static_cast<const XSkeleton*>(pSkin->m_Skeleton);
    const uint32_t uJoints = XSListCount(pShape->m_Bones);
    for (QebArray* pArray : {pSkeleton->m_JointNames, pSkeleton->m_ParentTransforms, pSkeleton->m_JointTransforms,
                             pSkeleton->m_PoseMatrices, pSkeleton->m_Transforms}) {
      ASSERT_NE(pArray, nullptr);
      ASSERT_EQ(pArray->GetElementCount(), uJoints);
    }
    const auto* pNames = reinterpret_cast<const XString*>(pSkeleton->m_JointNames->GetElements());
    const uint8_t* pParents = pSkeleton->m_ParentTransforms->GetElements();
    const auto* pPose = reinterpret_cast<const XMatrix4f*>(pSkeleton->m_PoseMatrices->GetElements());
    const auto* pRest = reinterpret_cast<const XMatrix4f*>(pSkeleton->m_Transforms->GetElements());
    for (uint32_t j = 0; j < uJoints; ++j) {
      const auto* pBone = static_cast<const XBone*>(XSListEntry(pShape->m_Bones, j));
      const SkinBoneAt& at = bones.at(pBone);
      EXPECT_EQ(std::string(pNames[j].c_str()), at.strGroup) << j;
      if (pParents[j] == 255) {
        EXPECT_EQ(at.strParent, strName) << at.strGroup;
      } else {
        ASSERT_LT(pParents[j], j) << at.strGroup;
        EXPECT_EQ(std::string(pNames[pParents[j]].c_str()), at.strParent) << at.strGroup;
      }
      EXPECT_EQ(std::memcmp(&pPose[j], &pBone->m_PoseMatrix, sizeof(XMatrix4f)), 0) << at.strGroup;
      XMatrix4f undone;
      undone.SetProduct(pPose[j], pRest[j]);
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR((&undone.m11)[r * 4 + c], r == c ? 1.0f : 0.0f, 1e-5f) << at.strGroup << " " << r << c;
    }
  }
}

// Every model is one skin: its shapes list a bone in each bone group, each
// bone's pose undoing its group's rest (so the skin rests where its parts
// were built), and every vertex carries one to four palette weights that
// sum to 1. On the creature the arms and the tail lean on their parent
// bones near their joints, and nothing else blends.
// The HUD's markers: each has the "Go" clip the HUD plays or holds, and
// each tinted one's shapes share one shader named by its material, by
// which the HUD finds it to tint it; the power bar is untinted, and its
// "Go" at 0 shows the whole fill, at 1 none of it.
TEST(ContentToolTest, TheHudMarkersHaveTheirGoClipAndTintedMaterials) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const struct {
    const char* pszMesh;
    const char* pszMaterial;  // null: untinted
  } kMarkers[] = {{"HU_ZarnSelect_01", "UI_Trans_Emiss_Tinted"},
                  {"HU_TurnArrow_01", "UI_Trans_Emiss_Tinted"},
                  {"HU_Reticle_01", "UI_Trans_Emiss_Tinted"},
                  {"HU_TargetSquare_01", "HU_Reticle_01_UI_Trans_Emiss_Tinted"},
                  {"HU_PowerBar_01", nullptr}};
  for (const auto& m : kMarkers) {
    ASSERT_TRUE(bundles.meshes.count(m.pszMesh) != 0) << m.pszMesh;
    XMeshDescriptor* pMesh = bundles.meshes.at(m.pszMesh).Get();
    XAnimClipLibrary* pClips = pMesh->FindGraphObject();
    ASSERT_NE(pClips, nullptr) << m.pszMesh;
    EXPECT_GE(ClipIndex(pClips, "Go"), 0) << m.pszMesh;
    std::vector<XShape*> shapes;
    ShapesOf(static_cast<XNode*>(pMesh->GetGraphRootNode()), shapes);
    ASSERT_FALSE(shapes.empty()) << m.pszMesh;
    for (XShape* pShape : shapes) {
      ASSERT_TRUE(pShape->m_pShader && pShape->m_pShader->GetClass()->IsKindOf(&XSimpleShader::c_class));
      auto* pShader = static_cast<XSimpleShader*>(pShape->m_pShader);
      EXPECT_STREQ(pShader->m_Name.c_str(), m.pszMaterial ? m.pszMaterial : "ContentCel") << m.pszMesh;
    }
  }
  XAnimClipLibrary* pBar = bundles.meshes.at("HU_PowerBar_01")->FindGraphObject();
  for (int i = 0; i < 10; ++i) {
    const int32_t iScale = ClipAttribute(pBar, ("Fill" + std::to_string(i)).c_str(), "Scale", 0);
    ASSERT_GE(iScale, 0) << i;
    EXPECT_FLOAT_EQ(ClipPose(pBar, "Go", 0.0f)[static_cast<uint32_t>(iScale)], 1.0f) << "full power, step " << i;
    EXPECT_FLOAT_EQ(ClipPose(pBar, "Go", 1.0f)[static_cast<uint32_t>(iScale)], 0.0f) << "no power, step " << i;
    // At half power the first five steps show and the rest do not.
    EXPECT_FLOAT_EQ(ClipPose(pBar, "Go", 0.5f)[static_cast<uint32_t>(iScale)], i < 5 ? 1.0f : 0.0f) << i;
  }
}

TEST(ContentToolTest, EveryModelIsOneSkinWeightedOnTheBonesItsGroupsHold) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  for (const char* pszModel : {"Zarn", "Bazooka", "TopHat", "HU_ThoughtBubble_01"}) {
    const std::string strName = pszModel;
    SCOPED_TRACE(strName);
    XNode* pRoot = bundles.meshes.at(strName)->GetGraphRootNode();
    std::map<const XBone*, SkinBoneAt> bones;
    SkinBonesOf(pRoot, XMatrix43f(), "", bones);
    ASSERT_FALSE(bones.empty());
    std::vector<XShape*> shapes;
    ShapesOf(pRoot, shapes);
    std::set<std::pair<std::string, std::string>> blended;
    for (XShape* pShape : shapes) {
      ASSERT_TRUE(pShape->GetClass()->IsKindOf(&XSkinShape::c_class)) << pShape->m_Name.c_str();
      auto* pSkin = static_cast<XSkinShape*>(pShape);
      const uint32_t uBones = XSListCount(pSkin->m_Bones);
      ASSERT_EQ(uBones, bones.size());
      std::vector<const SkinBoneAt*> at;
      for (uint32_t i = 0; i < uBones; ++i) {
        auto it = bones.find(static_cast<const XBone*>(XSListEntry(pSkin->m_Bones, i)));
        ASSERT_NE(it, bones.end()) << i;
        at.push_back(&it->second);
        // A group resting at scale 0 (shown by its clips) has no inverse.
        if (std::fabs(it->second.rest.m11) < 1e-6f) continue;
        XMatrix4f undone;
        undone.SetProduct(it->first->m_PoseMatrix, [&] {
          XMatrix4f m;
          m.SetProduct(it->second.rest, XMatrix4f::c_Identity);
          return m;
        }());
        XMatrix43f m;
        m.Set(undone);
        EXPECT_TRUE(m.IsIdentity(1e-5f)) << it->second.strGroup;
      }
      auto* pSet = static_cast<XGeoSet*>(pShape->m_pGeometry);
      ASSERT_TRUE(pSet->m_pWeightSet != nullptr && pSet->m_pWeightSet->GetClass() == &XPaletteWeightSet::c_class);
      auto* pWeights = static_cast<XPaletteWeightSet*>(pSet->m_pWeightSet);
      const uint32_t uPer = pWeights->m_WeightCount;
      ASSERT_TRUE(uPer >= 1 && uPer <= 4) << uPer;
      const uint32_t uVertices = pSet->m_pCoordSet->GetClass() == &XCoord3fSet::c_class
                                     ? static_cast<XCoord3fSet*>(pSet->m_pCoordSet)->m_Coord->GetElementCount()
                                     : 0;
      ASSERT_EQ(pWeights->m_Weight->GetElementCount(), uVertices * uPer);
      ASSERT_EQ(pWeights->m_Indices->GetElementCount(), uVertices * uPer);
      const auto* pW = reinterpret_cast<const float*>(pWeights->m_Weight->GetElements());
      const auto* pI = static_cast<const uint8_t*>(pWeights->m_Indices->GetElements());
      for (uint32_t v = 0; v < uVertices; ++v) {
        float fSum = 0.0f;
        std::vector<uint8_t> used;
        for (uint32_t k = 0; k < uPer; ++k) {
          ASSERT_LT(pI[v * uPer + k], uBones);
          fSum += pW[v * uPer + k];
          if (pW[v * uPer + k] > 0.0f) used.push_back(pI[v * uPer + k]);
        }
        EXPECT_NEAR(fSum, 1.0f, 1e-5f) << v;
        ASSERT_FALSE(used.empty()) << v;
        if (used.size() == 2) {
          const SkinBoneAt& a = *at[used[0]];
          const SkinBoneAt& b = *at[used[1]];
          blended.insert(a.strParent == b.strGroup ? std::pair{a.strGroup, b.strGroup} : std::pair{b.strGroup, a.strGroup});
          EXPECT_TRUE(a.strParent == b.strGroup || b.strParent == a.strGroup) << a.strGroup << " " << b.strGroup;
        }
        EXPECT_LE(used.size(), 2u);
      }
    }
    if (strName == "Zarn") {
      const std::set<std::pair<std::string, std::string>> want = {
          {"Arm_L", "Body"},      {"Arm_R", "Body"},  {"ForeArm_L", "Arm_L"}, {"ForeArm_R", "Arm_R"},
          {"Tail1", "Pelvis"},    {"Tail2", "Tail1"}, {"Tail3", "Tail2"}};
      EXPECT_EQ(blended, want);
    } else {
      EXPECT_TRUE(blended.empty());
    }
  }
}

TEST(ContentToolTest, EveryShapeFacesOutwards) {
  using Content::Shape;
  struct Case {
    const char* pszName;
    Shape eShape;
    std::vector<std::array<float, 3>> points;
  };
  const Case cases[] = {
      {"ellipsoid", Shape::kEllipsoid, {}},
      {"capsule", Shape::kCapsule, {}},
      {"rounded box", Shape::kRoundedBox, {}},
      {"lathe", Shape::kLathe, {{1, 0, 0}, {1.5f, 1, 0}, {0.5f, 2, 0}, {0, 2, 0}}},
      {"extrusion", Shape::kExtrusion, {{-1, -1, 0}, {1, -1, 0}, {1.5f, 0.5f, 0}, {-1, 1, 0}}},
      {"sweep", Shape::kSweep, {{0, 0, 0}, {2, 1, 0}, {3, 3, 0}}},
      {"plate", Shape::kPlate, {}},
  };
  for (const Case& k : cases) {
    Content::Part part;
    part.eShape = k.eShape;
    part.afSize[0] = 2.0f;
    part.afSize[1] = 3.0f;
    part.afSize[2] = 1.5f;
    part.fRadius = 0.6f;
    part.fEndRadius = 0.3f;
    part.uSegments = 10;
    part.points = k.points;
    // The plate's outline: a convex ring of 14 points.
    if (k.eShape == Shape::kPlate) {
      for (int i = 0; i < 14; ++i) part.points.push_back({std::cos(0.4488f * i), std::sin(0.4488f * i), 0.0f});
    }
    std::vector<Content::Triangle> triangles;
    Content::MakeShape(part, triangles);
    ASSERT_GT(triangles.size(), 10u) << k.pszName;
    // A plate faces +z alone.
    if (k.eShape == Shape::kPlate) {
      for (const Content::Triangle& t : triangles)
        for (const Content::Corner& corner : t) EXPECT_NEAR(corner.n[2], 1.0f, 1e-6f) << k.pszName;
    }
    size_t uOutward = 0;
    for (const Content::Triangle& t : triangles) {
      const float e1[3] = {t[1].p[0] - t[0].p[0], t[1].p[1] - t[0].p[1], t[1].p[2] - t[0].p[2]};
      const float e2[3] = {t[2].p[0] - t[0].p[0], t[2].p[1] - t[0].p[1], t[2].p[2] - t[0].p[2]};
      const float f[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      float fDot = 0.0f;
      for (const Content::Corner& corner : t) {
        for (float v : corner.p) ASSERT_TRUE(std::isfinite(v)) << k.pszName;
        fDot += f[0] * corner.n[0] + f[1] * corner.n[1] + f[2] * corner.n[2];
      }
      uOutward += fDot > 0.0f;
    }
    EXPECT_EQ(uOutward, triangles.size()) << k.pszName;
  }
}

// A model source around a body of entries.
std::string ContentSource(const std::string& strBones, const std::string& strRest = "") {
  return "Model =\n{\n    Bones =\n    {\n" + strBones + "    }\n" + strRest + "}\n";
}

std::string ContentBones(uint32_t uCount) {
  std::string s = "        Bone = { Name = \"B0\"; At = { x = 0; y = 0; z = 0; } }\n";
  for (uint32_t i = 1; i < uCount; ++i)
    s += "        Bone = { Name = \"B" + std::to_string(i) + "\"; Parent = \"B" + std::to_string(i - 1) + "\"; }\n";
  return s;
}

// The see-through material: a part's "Alpha" below 1 is drawn in a shape of
// its own after the opaque ones, its corners at that alpha, in the part's
// material with a blend over what lies behind and no depth writes; a
// darkening part likewise, blended to take what lies behind down by its
// colour; a tinted see-through part keeps the tint material. Opaque parts
// keep the material and corners they had.
TEST(ContentToolTest, SeeThroughAndDarkeningPartsAreDrawnBlendedAfterTheOpaqueOnes) {
  const std::string strSource =
      "Model =\n{\n    Tint = \"Glass_Tinted\";\n    Bones = { Bone = { Name = \"Root\"; } }\n    Parts =\n    {\n"
      "        Part = { Bone = \"Root\"; Shape = \"RoundedBox\"; Colour = \"Skin\"; Outline = false; }\n"
      "        Part = { Bone = \"Root\"; Shape = \"RoundedBox\"; Colour = \"Skin\"; At = { x = 2; y = 0; z = 0; } Alpha = 0.25; }\n"
      "        Part = { Bone = \"Root\"; Shape = \"RoundedBox\"; Colour = \"Skin\"; At = { x = 4; y = 0; z = 0; } Darken = true; Outline = false; }\n"
      "        Part = { Bone = \"Root\"; Shape = \"RoundedBox\"; Colour = \"Skin\"; At = { x = 6; y = 0; z = 0; } Alpha = 0.5; Tinted = true; Outline = false; }\n"
      "    }\n}\n";
  Content::Style style;
  Content::Model model;
  Content::Made made;
  std::string strError;
  std::string strStyle;
  ASSERT_TRUE(SourceReader()("Content/Style.txt", strStyle));
  ASSERT_TRUE(Content::ReadStyle("Style.txt", strStyle, style, strError)) << strError;
  ASSERT_TRUE(Content::ReadModel("M.txt", strSource, style, model, strError)) << strError;
  ASSERT_TRUE(Content::BuildMesh("Glass", "M.txt", style, model, made, strError)) << strError;
  std::vector<XShape*> shapes;
  ShapesOf(made.pMesh->GetGraphRootNode(), shapes);
  struct Seen {
    std::string strShader;
    int32_t eSource = -1, eDest = -1;  // -1: no blend of its own
    int iDepthWrite = -1;               // -1: no setting of its own
    std::set<float> alphas;
    size_t uAt = 0;                     // its place among the shapes
  };
  std::map<std::string, Seen> seen;
  for (size_t i = 0; i < shapes.size(); ++i) {
    XShape* pShape = shapes[i];
    ASSERT_TRUE(pShape->m_pShader && pShape->m_pShader->GetClass()->IsKindOf(&XSimpleShader::c_class));
    auto* pShader = static_cast<XSimpleShader*>(pShape->m_pShader);
    Seen& k = seen[pShape->m_Name.c_str()];
    k.strShader = pShader->m_Name.c_str();
    k.uAt = i;
    EXPECT_EQ((pShape->m_Flags >> 1) & 3u, 1u) << pShape->m_Name.c_str() << ": of the transparent class";
    for (uint32_t a = 0; a < XSListCount(pShader->m_Attributes); ++a) {
      XContainer* pEntry = XSListEntry(pShader->m_Attributes, a);
      if (pEntry->GetClass() == &XBlendModeGL::c_class) {
        k.eSource = static_cast<XBlendModeGL*>(pEntry)->m_SourceFactor;
        k.eDest = static_cast<XBlendModeGL*>(pEntry)->m_DestFactor;
      } else if (pEntry->GetClass() == &XZBufferWriteEnable::c_class) {
        k.iDepthWrite = static_cast<XZBufferWriteEnable*>(pEntry)->m_Enable;
      }
    }
    XSVertexArray colours;
    ASSERT_TRUE(XSGetVertexArray(static_cast<XGeoSet*>(pShape->m_pGeometry)->m_pColorSet, &colours));
    const auto* pColour = reinterpret_cast<const float*>(colours.Data());
    const Content::Colour skin = *style.Find("Skin");
    for (uint32_t v = 0; v < colours.VertexCount(); ++v) {
      k.alphas.insert(pColour[4 * v + 3]);
      // The darkening part is flat, in its colour unbanded.
      if (k.strShader == "ContentCel" && std::string(pShape->m_Name.c_str()) == "GlassDarkenFill") {
        EXPECT_EQ(pColour[4 * v], skin.r);
        EXPECT_EQ(pColour[4 * v + 1], skin.g);
        EXPECT_EQ(pColour[4 * v + 2], skin.b);
      }
    }
  }
  const struct {
    const char* pszShape;
    const char* pszShader;
    int32_t eSource, eDest;
    int iDepthWrite;
    float fAlpha;
  } kWanted[] = {
      {"GlassFill", "ContentCel", -1, -1, -1, 1.0f},
      {"GlassOutline", "ContentCel", -1, -1, -1, 1.0f},
      {"GlassSeeThroughFill", "ContentCel", kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha, 0, 0.25f},
      {"GlassDarkenFill", "ContentCel", kBlendFactorZero, kBlendFactorOneMinusSrcColor, 0, 1.0f},
      {"GlassTintedSeeThroughFill", "Glass_Tinted", kBlendFactorSrcAlpha, kBlendFactorOneMinusSrcAlpha, 0, 0.5f},
  };
  EXPECT_EQ(seen.count("GlassTintedFill"), 0u) << "no opaque tinted part, no opaque tinted shape";
  for (const auto& w : kWanted) {
    ASSERT_EQ(seen.count(w.pszShape), 1u) << w.pszShape;
    const Seen& k = seen.at(w.pszShape);
    EXPECT_EQ(k.strShader, w.pszShader) << w.pszShape;
    EXPECT_EQ(k.eSource, w.eSource) << w.pszShape;
    EXPECT_EQ(k.eDest, w.eDest) << w.pszShape;
    EXPECT_EQ(k.iDepthWrite, w.iDepthWrite) << w.pszShape;
    EXPECT_EQ(k.alphas, std::set<float>{w.fAlpha}) << w.pszShape;
    if (w.eSource >= 0) {
      EXPECT_GT(k.uAt, seen.at("GlassFill").uAt) << w.pszShape << " is drawn after the opaque fill";
      EXPECT_GT(k.uAt, seen.at("GlassOutline").uAt) << w.pszShape << " is drawn after the ink";
    }
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(ContentToolTest, BadSourcesAreRefusedWithTheirFileAndLine) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  const std::string strRoot = "        Bone = { Name = \"Root\"; }\n";
  std::string strManyParts = "    Parts =\n    {\n";
  for (int i = 0; i < 8; ++i)
    strManyParts += "        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Segments = 256; }\n";
  strManyParts += "    }\n";
  struct Case {
    const char* pszWhat;
    std::string strText;
    const char* pszError;
  };
  const Case cases[] = {
      {"parent cycle", ContentSource(strRoot + "        Bone = { Name = \"A\"; Parent = \"B\"; }\n"
                                               "        Bone = { Name = \"B\"; Parent = \"A\"; }\n"),
       "M.txt:6: the parent \"B\" of \"A\" is no bone above it (unknown, or a cycle)"},
      {"own parent", ContentSource(strRoot + "        Bone = { Name = \"A\"; Parent = \"A\"; }\n"), "M.txt:6: the parent"},
      {"unknown bone",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Hip\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; }\n    }\n"),
       "M.txt:9: the bone \"Hip\" is unknown"},
      {"33 bones", ContentSource(ContentBones(33)), "M.txt:37: over 32 bones"},
      {"65,535 vertices", ContentSource(strRoot, strManyParts), "M.txt: the model has 530448 vertices, over 65535"},
      {"not finite", ContentSource("        Bone = { Name = \"Root\"; At = { x = inf; y = 0; z = 0; } }\n"),
       "M.txt:5: \"x\" is not finite"},
      {"not a number", ContentSource("        Bone = { Name = \"Root\"; At = { x = nan; y = 0; z = 0; } }\n"),
       "M.txt:5: \"x\""},
      {"257 segments",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Capsule\"; Colour = \"Skin\"; Segments = 257; }\n    }\n"),
       "M.txt:9: over 256 segments"},
      {"a blend below 0",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Capsule\"; Colour = \"Skin\"; Blend = -1; }\n    }\n"),
       "M.txt:9: a blend distance below 0"},
      {"rings the wrong way round",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; RingFrom = 4; RingTo = 2; }\n    }\n"),
       "M.txt:9: \"RingTo\" is not above \"RingFrom\""},
      {"rings past the pole",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Segments = 8; RingTo = 5; }\n    }\n"),
       "M.txt:9: \"RingTo\" is not a whole number from 1 to 4"},
      {"rings of a capsule",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Capsule\"; Colour = \"Skin\"; RingFrom = 1; }\n    }\n"),
       "M.txt:9: rings are cut from an Ellipsoid only"},
      {"an outline neither on, off nor alone",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Outline = sometimes; }\n    }\n"),
       "M.txt:9: \"Outline\" is \"sometimes\", not true, false or only"},
      {"clip over 600 s",
       ContentSource(strRoot, "    Clips =\n    {\n        Clip = { Name = \"Long\"; Length = 601; Kind = \"Timing\"; }\n    }\n"),
       "M.txt:9: the clip \"Long\" lasts"},
      {"clip of no length",
       ContentSource(strRoot, "    Clips =\n    {\n        Clip = { Name = \"None\"; Length = 0; Kind = \"Timing\"; }\n    }\n"),
       "M.txt:9: the clip \"None\" lasts"},
      {"unknown shape",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Torus\"; Colour = \"Skin\"; }\n    }\n"),
       "M.txt:9: the shape \"Torus\" is unknown"},
      {"unknown colour",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Mauve\"; }\n    }\n"),
       "M.txt:9: the colour \"Mauve\" is not in the palette"},
      {"a tint neither on nor off",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Tinted = maybe; }\n    }\n"),
       "M.txt:9: \"Tinted\" is \"maybe\", not true or false"},
      {"an alpha over 1",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Alpha = 1.5; }\n    }\n"),
       "M.txt:9: \"Alpha\" is outside 0 to 1"},
      {"an alpha below 0",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Alpha = -0.5; }\n    }\n"),
       "M.txt:9: \"Alpha\" is outside 0 to 1"},
      {"darkening neither on nor off",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Darken = maybe; }\n    }\n"),
       "M.txt:9: \"Darken\" is \"maybe\", not true or false"},
      {"a darkening part with an alpha",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Darken = true; Alpha = 0.5; }\n    }\n"),
       "M.txt:9: a darkening part has no \"Alpha\""},
      {"a see-through outline alone",
       ContentSource(strRoot, "    Parts =\n    {\n        Part = { Bone = \"Root\"; Shape = \"Ellipsoid\"; Colour = \"Skin\"; Outline = only; Alpha = 0.5; }\n    }\n"),
       "M.txt:9: an outline alone is not see-through"},
      {"a colour set of no palette colour",
       ContentSource(strRoot, "    Clips =\n    {\n        Clip = { Name = \"T\"; Length = 1; Kind = \"Keyed\"; Poses = { Pose = { Time = 0; Sets = { Set = { Bone = \"Root\"; Colour = \"Mauve\"; } } } } }\n    }\n"),
       "M.txt:9: the colour \"Mauve\" is not in the palette"},
      {"a colour set on an unknown bone",
       ContentSource(strRoot, "    Clips =\n    {\n        Clip = { Name = \"T\"; Length = 1; Kind = \"Keyed\"; Poses = { Pose = { Time = 0; Sets = { Set = { Bone = \"Tint\"; Colour = \"Skin\"; } } } } }\n    }\n"),
       "M.txt:9: the bone \"Tint\" is unknown"},
      {"unknown wave bone",
       ContentSource(strRoot, "    Clips =\n    {\n        Clip = { Name = \"W\"; Length = 1; Kind = \"Cycle\"; Waves = { Wave = { Bone = \"Tail\"; Axis = \"z\"; } } }\n    }\n"),
       "M.txt:9: the bone \"Tail\" is unknown"},
      {"poses out of order",
       ContentSource(strRoot, "    Clips =\n    {\n        Clip = { Name = \"K\"; Length = 1; Kind = \"Keyed\";\n"
                              "            Poses = { Pose = { Time = 0.5; Sets = { } }\n"
                              "                      Pose = { Time = 0.2; Sets = { } } } }\n    }\n"),
       "M.txt:11: the poses are not in time order"},
      {"control off its rest",
       ContentSource(strRoot, "    Clips =\n    {\n        Clip = { Name = \"C\"; Length = 2; Kind = \"Control\";"
                              " Control = { Bone = \"Root\"; Field = \"Scale\"; Axis = \"x\"; From = 0; To = 1; } }\n    }\n"),
       "M.txt:9: the control clip \"C\" drives a field of \"Root\" not at rest at 0"},
      {"no bone", "Model =\n{\n}\n", "M.txt:1: the model has no bone"},
      {"tint name over 64",
       "Model =\n{\n    Tint = \"" + std::string(65, 'T') + "\";\n    Bones =\n    {\n" + strRoot + "    }\n}\n",
       "M.txt:1: the tint material's name is over 64 characters"},
      {"not a model", "Mould =\n{\n}\n", "M.txt:1: the file holds \"Mould\", not \"Model\""},
      {"does not parse", "Model = { Bones = { Bone = { Name = \"Root\"; }\n", "M.txt:0: the text does not parse"},
  };
  for (const Case& k : cases) {
    Content::Model model;
    Content::Made made;
    std::string strError;
    const bool bOk = Content::ReadModel("M.txt", k.strText, c.style, model, strError) &&
                     Content::BuildMesh("M", "M.txt", c.style, model, made, strError);
    EXPECT_FALSE(bOk) << k.pszWhat;
    EXPECT_EQ(strError.rfind(k.pszError, 0), 0u) << k.pszWhat << ": " << strError;
    EXPECT_FALSE(made.pMesh) << k.pszWhat;
  }
}

// The style names few colours: at most 32, each once, and the shades a Step
// makes between two of them (the power bar's ten, gold to red) add none of
// their own. A style that names more, names one twice or steps from a
// colour it does not name is refused with its line.
TEST(ContentToolTest, TheStyleNamesAtMost32ColoursAndStepsBetweenThem) {
  std::string strStyle, strError;
  ASSERT_TRUE(SourceReader()(Content::kStylePath, strStyle));
  Content::Style style;
  ASSERT_TRUE(Content::ReadStyle(Content::kStylePath, strStyle, style, strError)) << strError;
  EXPECT_LE(style.palette.size(), Content::kMaxPalette);
  const Content::Colour gold = *style.Find("Gold"), red = *style.Find("Red");
  ASSERT_EQ(style.steps.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const Content::Colour* p = style.Find("Power" + std::to_string(i));
    ASSERT_NE(p, nullptr) << i;
    const float f = static_cast<float>(i) / 9.0f;
    EXPECT_NEAR(p->r, gold.r + (red.r - gold.r) * f, 1e-6f) << i;
    EXPECT_NEAR(p->g, gold.g + (red.g - gold.g) * f, 1e-6f) << i;
    EXPECT_NEAR(p->b, gold.b + (red.b - gold.b) * f, 1e-6f) << i;
  }
  EXPECT_EQ(style.Find("Power10"), nullptr);
  // The team colours stay apart from the palette, six of them.
  EXPECT_NE(style.aTeams[0].g, style.aTeams[1].g);

  const std::string strTeams =
      "    Teams = { Team = { r = 1; } Team = { r = 1; } Team = { r = 1; } Team = { r = 1; }\n"
      "        Team = { r = 1; } Team = { r = 1; } }\n}\n";
  auto styleOf = [&](const std::string& strPalette, const std::string& strSteps) {
    return "Style =\n{\n    Palette =\n    {\n" + strPalette + "    }\n" + strSteps + strTeams;
  };
  std::string strMany;
  for (int i = 0; i <= 32; ++i)
    strMany += "        C" + std::to_string(i) + " = { r = 0.5; g = 0.5; b = 0.5; }\n";
  const std::string strTwo = "        A = { r = 1; g = 0; b = 0; }\n        B = { r = 0; g = 0; b = 1; }\n";
  struct Case {
    const char* pszWhat;
    std::string strText;
    const char* pszError;
  };
  const Case cases[] = {
      {"33 colours", styleOf(strMany, ""), "S.txt:37: the palette names over 32 colours"},
      {"a colour twice", styleOf(strTwo + "        A = { r = 0; g = 1; b = 0; }\n", ""),
       "S.txt:7: the palette names \"A\" twice"},
      {"a step from no colour",
       styleOf(strTwo, "    Steps = { Step = { Name = \"S\"; From = \"A\"; To = \"C\"; Count = 3; } }\n"),
       "S.txt:8: the colour \"C\" is not in the palette"},
      {"a step of one",
       styleOf(strTwo, "    Steps = { Step = { Name = \"S\"; From = \"A\"; To = \"B\"; Count = 1; } }\n"),
       "S.txt:8: \"Count\" is not a whole number from 2 to 16"},
      {"a step without a count",
       styleOf(strTwo, "    Steps = { Step = { Name = \"S\"; From = \"A\"; To = \"B\"; } }\n"),
       "S.txt:8: \"Count\" is missing"},
      {"a step naming a palette colour",
       styleOf(strTwo + "        S1 = { r = 0; g = 1; b = 0; }\n",
               "    Steps = { Step = { Name = \"S\"; From = \"A\"; To = \"B\"; Count = 2; } }\n"),
       "S.txt:9: the colour \"S1\" is named twice"},
  };
  for (const Case& k : cases) {
    Content::Style bad;
    strError.clear();
    EXPECT_FALSE(Content::ReadStyle("S.txt", k.strText, bad, strError)) << k.pszWhat;
    EXPECT_EQ(strError, k.pszError) << k.pszWhat;
  }
  // Two colours stepped in three: the middle one halfway.
  Content::Style good;
  ASSERT_TRUE(Content::ReadStyle(
      "S.txt",
      styleOf(strTwo, "    Steps = { Step = { Name = \"S\"; From = \"A\"; To = \"B\"; Count = 3; } }\n"),
      good, strError))
      << strError;
  ASSERT_NE(good.Find("S1"), nullptr);
  EXPECT_FLOAT_EQ(good.Find("S1")->r, 0.5f);
  EXPECT_FLOAT_EQ(good.Find("S1")->b, 0.5f);
  EXPECT_FLOAT_EQ(good.Find("S2")->b, 1.0f);
}

// The texture table as the tool reads it, with the style.
struct ContentTextures {
  ContentTextures() {
    std::string strText, strError;
    EXPECT_TRUE(SourceReader()(Content::kStylePath, strText)) << Content::kStylePath;
    bOk = Content::ReadStyle(Content::kStylePath, strText, style, strError);
    EXPECT_TRUE(bOk) << strError;
    EXPECT_TRUE(SourceReader()(Content::kTexturesPath, strText)) << Content::kTexturesPath;
    bOk = bOk && Content::ReadTextures(Content::kTexturesPath, strText, style, entries, strError);
    EXPECT_TRUE(bOk) << strError;
  }
  static const ContentTextures& Get() {
    static const ContentTextures s_textures;
    return s_textures;
  }
  const Content::TextureEntry* Find(const std::string& strPath) const {
    for (const Content::TextureEntry& e : entries)
      if (e.strPath == strPath) return &e;
    return nullptr;
  }
  bool bOk = false;
  Content::Style style;
  std::vector<Content::TextureEntry> entries;
};

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

Rgba PixelAt(const std::vector<uint8_t>& rgba, int32_t iWidth, int32_t x, int32_t y) {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Rgba Shade(const Content::Colour& c, float f) {
  const auto byte = [f](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v * f, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// How much neighbouring columns (or rows) differ on average, and how much
// the last differs from the first: a smooth picture (the sea's, repeated
// across the water) that tiles shows no seam there.
void ExpectTiles(const std::vector<uint8_t>& rgba, int32_t w, int32_t h, bool bRows, const std::string& strWhat) {
  const int32_t iLines = bRows ? h : w, iAlong = bRows ? w : h;
  const auto line = [&](int32_t i, int32_t j) { return bRows ? PixelAt(rgba, w, j, i) : PixelAt(rgba, w, i, j); };
  const auto step = [&](int32_t i0, int32_t i1) {
    double f = 0.0;
    for (int32_t j = 0; j < iAlong; ++j) {
      const Rgba a = line(i0, j), b = line(i1, j);
      f += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    return f / iAlong;
  };
  double fMean = 0.0;
  for (int32_t i = 0; i + 1 < iLines; ++i) fMean += step(i, i + 1);
  fMean /= iLines - 1;
  EXPECT_LE(step(iLines - 1, 0), 2.0 * fMean + 1.0)
      << strWhat << (bRows ? ": top to bottom" : ": side to side");
}

TEST(ContentToolTest, TheAlphaPlanesTheLogicReadsStayAsTheyWere) {
  const ContentTextures& t = ContentTextures::Get();
  ASSERT_TRUE(t.bOk);
  std::istringstream golden(ReadFile(GoldenPath("TextureAlpha.txt")));
  std::set<std::string> listed;
  std::string strLine;
  while (std::getline(golden, strLine)) {
    if (strLine.empty() || strLine[0] == '#') continue;
    const size_t uEnd = strLine.find('"', 1);
    ASSERT_NE(uEnd, std::string::npos) << strLine;
    const std::string strPath = strLine.substr(1, uEnd - 1);
    std::istringstream rest(strLine.substr(uEnd + 1));
    uint32_t uWidth = 0, uHeight = 0;
    std::string strDigest;
    ASSERT_TRUE(rest >> uWidth >> uHeight >> strDigest) << strLine;
    listed.insert(strPath);
    // A painted texture is painted here; one still kept as a picture in
    // data/ is read from there.
    std::vector<uint8_t> rgba;
    unsigned uHaveWidth = 0, uHaveHeight = 0;
    if (const Content::TextureEntry* pEntry = t.Find(strPath)) {
      rgba = Content::PaintTexture(t.style, *pEntry);
      uHaveWidth = static_cast<unsigned>(pEntry->iWidth);
      uHaveHeight = static_cast<unsigned>(pEntry->iHeight);
      EXPECT_FALSE(std::ifstream(test_support::SourceDataFolder() + "/" + strPath))
          << strPath << " is painted by the build and kept in data/ as well";
    } else {
      ASSERT_EQ(lodepng::decode(rgba, uHaveWidth, uHaveHeight, test_support::SourceDataFolder() + "/" + strPath), 0u)
          << strPath << " is neither painted nor a picture in data/";
    }
    EXPECT_EQ(uHaveWidth, uWidth) << strPath;
    EXPECT_EQ(uHaveHeight, uHeight) << strPath;
    std::vector<uint8_t> alpha;
    for (size_t i = 3; i < rgba.size(); i += 4) alpha.push_back(rgba[i]);
    EXPECT_EQ(Sha256Text(alpha), strDigest) << strPath << ": its alpha plane changed";
  }
  for (const Content::TextureEntry& e : t.entries)
    EXPECT_EQ(listed.count(e.strPath), 1u) << e.strPath << " is painted, but no alpha plane of it is recorded";
}

TEST(ContentToolTest, PaintedTexturesAreDrawnInTheStyleAndTheSeaTiles) {
  const ContentTextures& t = ContentTextures::Get();
  ASSERT_TRUE(t.bOk);
  ASSERT_FALSE(t.entries.empty());
  const Content::Colour ink = *t.style.Find("Outline");
  for (const Content::TextureEntry& e : t.entries) {
    const std::vector<uint8_t> rgba = Content::PaintTexture(t.style, e);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(e.iWidth) * static_cast<size_t>(e.iHeight) * 4) << e.strPath;
    std::map<uint32_t, size_t> colours;
    for (size_t i = 0; i < rgba.size(); i += 4)
      ++colours[static_cast<uint32_t>(rgba[i]) << 16 | static_cast<uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]];
    // The shadow is all its fill: only its alpha fades.
    if (e.ePaint != Content::Paint::kShadow) {
      EXPECT_GT(colours.size(), 1u) << e.strPath << " is of one colour";
    }
    size_t uClear = 0;
    for (size_t i = 3; i < rgba.size(); i += 4) uClear += rgba[i] == 0 ? 1 : 0;
    const auto count = [&](const Rgba& c) {
      const auto it = colours.find(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
      return it == colours.end() ? size_t{0} : it->second;
    };
    switch (e.ePaint) {
      case Content::Paint::kGround: {
        // Lit grass along the whole top; earth (or its pebbles) along the
        // bottom, never grass; an ink line between them.
        for (int32_t x = 0; x < e.iWidth; ++x) {
          ASSERT_EQ(PixelAt(rgba, e.iWidth, x, 0), Shade(e.a, t.style.fLight)) << e.strPath << " column " << x;
          const Rgba bottom = PixelAt(rgba, e.iWidth, x, e.iHeight - 1);
          ASSERT_FALSE(bottom.g > bottom.r && bottom.g > bottom.b) << e.strPath << " column " << x;
        }
        EXPECT_GE(count(Shade(ink, 1.0f)), static_cast<size_t>(2 * e.iWidth)) << e.strPath;
        EXPECT_GT(count(Shade(e.b, t.style.fMid)), rgba.size() / 4 / 4) << e.strPath;
        break;
      }
      case Content::Paint::kRock: {
        // Faces in at least two of the style's bands, ink between them.
        int32_t iBands = 0;
        for (float f : {t.style.fDark, t.style.fMid, t.style.fLight}) iBands += count(Shade(e.a, f)) > 0 ? 1 : 0;
        EXPECT_GE(iBands, 2) << e.strPath;
        EXPECT_GT(count(Shade(ink, 1.0f)), 0u) << e.strPath;
        break;
      }
      case Content::Paint::kNormal:
        // Unit normals, all facing up out of the sea.
        for (size_t i = 0; i < rgba.size(); i += 4) {
          const float n[3] = {rgba[i] / 127.5f - 1.0f, rgba[i + 1] / 127.5f - 1.0f, rgba[i + 2] / 127.5f - 1.0f};
          ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 0.03f) << e.strPath << " at " << i / 4;
          ASSERT_GT(n[2], 0.5f) << e.strPath << " at " << i / 4;
        }
        [[fallthrough]];
      case Content::Paint::kBump:
        ExpectTiles(rgba, e.iWidth, e.iHeight, false, e.strPath);
        ExpectTiles(rgba, e.iWidth, e.iHeight, true, e.strPath);
        break;
      case Content::Paint::kRamp: {
        // From its first colour to its last in as many steps as it has
        // bands, never back.
        EXPECT_EQ(PixelAt(rgba, e.iWidth, 0, 0), Shade(e.a, 1.0f)) << e.strPath;
        EXPECT_EQ(PixelAt(rgba, e.iWidth, e.iWidth - 1, e.iHeight - 1), Shade(e.b, 1.0f)) << e.strPath;
        EXPECT_EQ(colours.size(), static_cast<size_t>(e.iCount)) << e.strPath;
        // It runs along its longer side and is even across the other.
        const bool bDown = e.iHeight > e.iWidth;
        const int32_t iLength = bDown ? e.iHeight : e.iWidth, iAcross = bDown ? e.iWidth : e.iHeight;
        const auto along = [&](int32_t i, int32_t j) {
          return bDown ? PixelAt(rgba, e.iWidth, j, i) : PixelAt(rgba, e.iWidth, i, j);
        };
        int32_t iSteps = 0;
        for (int32_t i = 1; i < iLength; ++i) iSteps += along(i, 0) == along(i - 1, 0) ? 0 : 1;
        EXPECT_EQ(iSteps, e.iCount - 1) << e.strPath;
        for (int32_t i = 0; i < iLength; ++i)
          for (int32_t j = 1; j < iAcross; ++j) ASSERT_EQ(along(i, j), along(i, 0)) << e.strPath << " at " << i;
        break;
      }
      case Content::Paint::kGirder:
      case Content::Paint::kGirth: {
        // Every bay alike; lit flanges along the top and the bottom with
        // rivets in them; the front's web has gaps one sees through and
        // struts one does not, the top's none.
        const int32_t iBay = e.iWidth / e.iCount;
        for (int32_t y = 0; y < e.iHeight; ++y)
          for (int32_t x = iBay; x < e.iWidth; ++x)
            ASSERT_EQ(PixelAt(rgba, e.iWidth, x, y), PixelAt(rgba, e.iWidth, x - iBay, y)) << e.strPath << " at " << x << ", " << y;
        for (int32_t y : {0, e.iDepth - 1, e.iHeight - e.iDepth, e.iHeight - 1})
          EXPECT_EQ(PixelAt(rgba, e.iWidth, 0, y), Shade(e.a, t.style.fLight)) << e.strPath << " row " << y;
        EXPECT_EQ(count(Shade(e.b, 1.0f)), static_cast<size_t>(4 * e.iCount)) << e.strPath;
        size_t uWebClear = 0;
        for (int32_t y = e.iDepth; y < e.iHeight - e.iDepth; ++y)
          for (int32_t x = 0; x < e.iWidth; ++x) uWebClear += PixelAt(rgba, e.iWidth, x, y).a == 0 ? 1 : 0;
        EXPECT_EQ(uWebClear, uClear) << e.strPath << ": a flange has a gap";
        const size_t uWeb = static_cast<size_t>(e.iWidth) * static_cast<size_t>(e.iHeight - 2 * e.iDepth);
        if (e.ePaint == Content::Paint::kGirder) {
          EXPECT_GT(uClear, uWeb / 4) << e.strPath;
          EXPECT_LT(uClear, uWeb * 3 / 4) << e.strPath;
        } else {
          EXPECT_EQ(uClear, 0u) << e.strPath;
        }
        break;
      }
      case Content::Paint::kShadow: {
        // Its fill throughout, fading in from the top and the bottom row
        // alike, whole across and in the middle.
        EXPECT_EQ(colours.size(), 1u) << e.strPath;
        EXPECT_EQ(count(Shade(e.a, 1.0f)), rgba.size() / 4) << e.strPath;
        for (int32_t y = 0; y < e.iHeight; ++y) {
          const uint8_t uAlpha = PixelAt(rgba, e.iWidth, 0, y).a;
          for (int32_t x = 1; x < e.iWidth; ++x) ASSERT_EQ(PixelAt(rgba, e.iWidth, x, y).a, uAlpha) << e.strPath << " row " << y;
          EXPECT_EQ(uAlpha, PixelAt(rgba, e.iWidth, 0, e.iHeight - 1 - y).a) << e.strPath << " row " << y;
          if (y >= e.iDepth && y < e.iHeight - e.iDepth) {
            EXPECT_EQ(uAlpha, 255) << e.strPath << " row " << y;
          } else if (y > 0 && y <= e.iDepth) {
            EXPECT_GT(uAlpha, PixelAt(rgba, e.iWidth, 0, y - 1).a) << e.strPath << " row " << y;
          }
        }
        if (e.iDepth > 0) {
          EXPECT_GT(PixelAt(rgba, e.iWidth, 0, 0).a, 0) << e.strPath;
          EXPECT_LT(PixelAt(rgba, e.iWidth, 0, 0).a, 255) << e.strPath;
        }
        break;
      }
      case Content::Paint::kRim: {
        // Nothing beyond the disc (its corners and edges' middles are
        // black); its middle shows; the streaks are lit in more than one
        // band; opaque.
        for (auto [x, y] : {std::pair{0, 0}, {e.iWidth - 1, 0}, {0, e.iHeight - 1}, {e.iWidth - 1, e.iHeight - 1},
                            {e.iWidth / 2, 0}, {0, e.iHeight / 2}})
          EXPECT_EQ(PixelAt(rgba, e.iWidth, x, y), (Rgba{0, 0, 0, 255})) << e.strPath << " at " << x << ", " << y;
        EXPECT_GT(PixelAt(rgba, e.iWidth, e.iWidth / 2, e.iHeight / 2).r, 100) << e.strPath;
        int32_t iBands = 0;
        for (float f : {t.style.fDark, t.style.fMid, t.style.fLight}) iBands += count(Shade(e.a, f)) > 0 ? 1 : 0;
        EXPECT_GE(iBands, 2) << e.strPath;
        EXPECT_EQ(uClear, 0u) << e.strPath;
        break;
      }
      case Content::Paint::kSoil:
      case Content::Paint::kStreaks: {
        // Of its colour's hue (never lighter than it), in many shades,
        // opaque; the scorch repeats side by side without a seam.
        EXPECT_GT(colours.size(), 16u) << e.strPath;
        const Rgba full = Shade(e.a, 1.0f);
        for (size_t i = 0; i < rgba.size(); i += 4)
          ASSERT_TRUE(rgba[i] <= full.r + 1 && rgba[i + 1] <= full.g + 1 && rgba[i + 2] <= full.b + 1) << e.strPath << " at " << i / 4;
        if (e.ePaint == Content::Paint::kStreaks) ExpectTiles(rgba, e.iWidth, e.iHeight, false, e.strPath);
        EXPECT_EQ(uClear, 0u) << e.strPath;
        break;
      }
    }
  }
}

TEST(ContentToolTest, BadTextureTablesAreRefusedWithTheirFileAndLine) {
  const ContentTextures& t = ContentTextures::Get();
  ASSERT_TRUE(t.bOk);
  const auto table = [](const std::string& strEntries) { return "Textures =\n{\n" + strEntries + "}\n"; };
  const std::string strGood = "    Texture = { Path = \"A.png\"; Paint = \"Ramp\"; Width = 8; Height = 1; From = \"Sea\"; To = \"SeaLight\"; }\n";
  struct Case {
    const char* pszWhat;
    std::string strText;
    const char* pszError;
  };
  const Case cases[] = {
      {"unknown painter", table("    Texture = { Path = \"A.png\"; Paint = \"Marble\"; Width = 8; Height = 8; }\n"),
       "T.txt:3: the painter \"Marble\" is none of"},
      {"unknown colour",
       table("    Texture = { Path = \"A.png\"; Paint = \"Rock\"; Width = 8; Height = 8; Body = \"Mauve\"; Crack = \"Stone\"; }\n"),
       "T.txt:3: the colour \"Mauve\" is not in the palette"},
      {"missing colour", table("    Texture = { Path = \"A.png\"; Paint = \"Ramp\"; Width = 8; Height = 1; From = \"Sea\"; }\n"),
       "T.txt:3: \"To\" is missing"},
      {"too wide", table("    Texture = { Path = \"A.png\"; Paint = \"Bump\"; Width = 2049; Height = 8; }\n"),
       "T.txt:3: \"Width\" is not a whole number from 1 to 2048"},
      {"no height", table("    Texture = { Path = \"A.png\"; Paint = \"Bump\"; Width = 8; }\n"),
       "T.txt:3: the texture's \"Width\" or \"Height\" is missing"},
      {"too many waves", table("    Texture = { Path = \"A.png\"; Paint = \"Normal\"; Width = 8; Height = 8; Waves = 33; }\n"),
       "T.txt:3: \"Waves\" is not a whole number from 1 to 32"},
      {"grass deeper than the picture",
       table("    Texture = { Path = \"A.png\"; Paint = \"Ground\"; Width = 8; Height = 8; Top = \"Grass\"; Body = \"Earth\";"
             " Stone = \"Stone\"; TopDepth = 9; }\n"),
       "T.txt:3: \"TopDepth\" is not a whole number from 4 to 8"},
      {"path named twice", table(strGood + strGood), "T.txt:4: the path \"A.png\" is named twice"},
      {"misspelt field", table("    Texture = { Path = \"A.png\"; Paint = \"Bump\"; Width = 8; Height = 8; Wave = 3; }\n"),
       "T.txt:3: the Bump painter has no field \"Wave\""},
      {"another painter's field",
       table("    Texture = { Path = \"A.png\"; Paint = \"Ramp\"; Width = 8; Height = 1; From = \"Sea\"; To = \"Sea\";"
             " Cells = 4; }\n"),
       "T.txt:3: the Ramp painter has no field \"Cells\""},
      {"path out of the data folder",
       table("    Texture = { Path = \"../A.png\"; Paint = \"Bump\"; Width = 8; Height = 8; }\n"),
       "T.txt:3: the path \"../A.png\" does not lie below the data folder"},
      {"rooted path", table("    Texture = { Path = \"/tmp/A.png\"; Paint = \"Bump\"; Width = 8; Height = 8; }\n"),
       "T.txt:3: the path \"/tmp/A.png\" does not lie below"},
      {"not a texture", table("    Picture = { Path = \"A.png\"; }\n"), "T.txt:3: \"Textures\" holds \"Picture\", not \"Texture\""},
      {"not a table", "Style =\n{\n}\n", "T.txt:1: the file holds \"Style\", not \"Textures\""},
      {"does not parse", "Textures = { Texture = { Path = \"A.png\";\n", "T.txt:0: the text does not parse"},
      {"bays that do not divide the width",
       table("    Texture = { Path = \"A.png\"; Paint = \"Girder\"; Width = 64; Height = 16; Body = \"Steel\";"
             " Rivet = \"White\"; Bays = 5; }\n"),
       "T.txt:3: the 5 bays do not divide the width 64"},
      {"flanges meeting",
       table("    Texture = { Path = \"A.png\"; Paint = \"Girth\"; Width = 64; Height = 16; Body = \"Steel\";"
             " Rivet = \"White\"; Flange = 8; }\n"),
       "T.txt:3: \"Flange\" is not a whole number from 1 to 7"},
      {"a strut wider than its bay",
       table("    Texture = { Path = \"A.png\"; Paint = \"Girder\"; Width = 64; Height = 16; Body = \"Steel\";"
             " Rivet = \"White\"; Bays = 8; Strut = 9; }\n"),
       "T.txt:3: \"Strut\" is not a whole number from 1 to 8"},
      {"the front's field on the top", 
       table("    Texture = { Path = \"A.png\"; Paint = \"Girth\"; Width = 64; Height = 16; Body = \"Steel\";"
             " Rivet = \"White\"; Strut = 3; }\n"),
       "T.txt:3: the Girth painter has no field \"Strut\""},
      {"a fade past the middle",
       table("    Texture = { Path = \"A.png\"; Paint = \"Shadow\"; Width = 8; Height = 8; Fill = \"White\"; Fade = 5; }\n"),
       "T.txt:3: \"Fade\" is not a whole number from 0 to 4"},
      {"no rim colour", table("    Texture = { Path = \"A.png\"; Paint = \"Rim\"; Width = 8; Height = 8; }\n"),
       "T.txt:3: \"Body\" is missing"},
  };
  for (const Case& k : cases) {
    std::vector<Content::TextureEntry> entries = {Content::TextureEntry{}};
    std::string strError;
    EXPECT_FALSE(Content::ReadTextures("T.txt", k.strText, t.style, entries, strError)) << k.pszWhat;
    EXPECT_EQ(strError.rfind(k.pszError, 0), 0u) << k.pszWhat << ": " << strError;
    EXPECT_EQ(entries.size(), 1u) << k.pszWhat << ": the entries were changed";
  }
  std::vector<Content::TextureEntry> entries;
  std::string strError;
  EXPECT_TRUE(Content::ReadTextures("T.txt", table(strGood), t.style, entries, strError)) << strError;
  EXPECT_EQ(entries.size(), 1u);
}

// The equipment files (their stems, the equipment's names) and the payload
// kinds (from the kinds' enumeration, "kPayload_" cut off) the game has.
std::vector<std::string> EquipmentNames() {
  std::vector<std::string> names;
  const std::string strFolder = test_support::SourceDataFolder() + "/Scripts/equip";
  for (const auto& entry : std::filesystem::directory_iterator(strFolder)) {
    const std::string strStem = entry.path().stem().string();
    if (entry.path().extension() != ".txt" || strStem == "defaults" || strStem.rfind("EquipEnabled", 0) == 0) continue;
    names.push_back(strStem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> PayloadKinds() {
  std::vector<std::string> kinds;
  const std::string strText = ReadFile(test_support::SourceDataFolder() + "/../game/equipment/PayloadEnum.h");
  const std::regex entry("kPayload_([A-Za-z0-9]+) = [0-9]+,");
  for (auto it = std::sregex_iterator(strText.begin(), strText.end(), entry); it != std::sregex_iterator(); ++it) {
    const std::string strKind = (*it)[1];
    if (strKind != "None" && strKind != "Max") kinds.push_back(strKind);
  }
  return kinds;
}

// The fill corners of a mesh in its own space (each bone's rest transform
// applied), and the shapes' bytes: positions and colours of fill and
// outline.
struct MeshLook {
  float afLow[3] = {1e30f, 1e30f, 1e30f}, afHigh[3] = {-1e30f, -1e30f, -1e30f};
  std::string strBytes;
  uint32_t uShapes = 0;
  float Across() const { return std::max({afHigh[0] - afLow[0], afHigh[1] - afLow[1], afHigh[2] - afLow[2]}); }
};

void LookOf(XNode* pNode, const XMatrix43f& mAbove, MeshLook& rLook) {
  if (pNode == nullptr) return;
  if (pNode->GetClass()->IsKindOf(&XShape::c_class)) {
    auto* pShape = static_cast<XShape*>(pNode);
    if (pShape->m_pGeometry == nullptr || !pShape->m_pGeometry->GetClass()->IsKindOf(&XIndexedTriangleSet::c_class))
      return;
    auto* pSet = static_cast<XIndexedTriangleSet*>(pShape->m_pGeometry);
    XSVertexArray coords, colours;
    if (!XSGetVertexArray(pSet->m_pCoordSet, &coords) || !XSGetVertexArray(pSet->m_pColorSet, &colours)) return;
    ++rLook.uShapes;
    const float* pf = reinterpret_cast<const float*>(coords.Data());
    const bool bFill = std::string(pShape->m_Name.c_str()).find("Fill") != std::string::npos;
    for (uint32_t i = 0; bFill && i < coords.VertexCount(); ++i) {
      const XVector3f p = mAbove.TransformPoint(XVector3f{pf[3 * i], pf[3 * i + 1], pf[3 * i + 2]});
      const float af[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        rLook.afLow[k] = std::min(rLook.afLow[k], af[k]);
        rLook.afHigh[k] = std::max(rLook.afHigh[k], af[k]);
      }
    }
    rLook.strBytes.append(reinterpret_cast<const char*>(coords.Data()), coords.VertexCount() * coords.VertexBytes());
    rLook.strBytes.append(reinterpret_cast<const char*>(colours.Data()), colours.VertexCount() * colours.VertexBytes());
    return;
  }
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  XMatrix43f mHere = mAbove;
  if (pNode->GetClass()->IsKindOf(&XGroup::c_class)) mHere.SetProduct(CoreMatrix(static_cast<XGroup*>(pNode)), mAbove);
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i)
    LookOf(static_cast<XNode*>(XSListEntry(pChildren, i)), mHere, rLook);
}

MeshLook LookOf(XMeshDescriptor* pMesh) {
  MeshLook look;
  LookOf(pMesh->GetGraphRootNode(), XMatrix43f(), look);
  return look;
}

// Every piece of equipment has its held mesh and every payload kind its
// flying one ("IO_<kind>_01") in the match's bundle, with shapes to draw:
// none is a placeholder. They can be told apart (no two held ones look
// alike, nor two flying ones) and every payload is at least 6 units across.
TEST(ContentToolTest, EveryEquipmentAndPayloadHasAMeshOfItsOwnInTheBundle) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const std::vector<std::string> equipment = EquipmentNames(), kinds = PayloadKinds();
  ASSERT_EQ(equipment.size(), 126u);
  ASSERT_EQ(kinds.size(), 81u);
  // The rope is drawn at run time; what the equipment shows of its own is
  // the grapple at its end. A girder is the world's own girder geometry.
  std::vector<std::string> names = equipment;
  std::replace(names.begin(), names.end(), std::string("NinjaRope"), std::string("NinjaropeGrapple"));
  names.erase(std::remove(names.begin(), names.end(), std::string("Girder")), names.end());
  for (const std::string& strKind : kinds) names.push_back("IO_" + strKind + "_01");
  // The shapes' bytes: which mesh looks so, held and flying apart (what is
  // held may look like the round it throws).
  std::map<std::string, std::string> seen[2];
  EXPECT_TRUE(bundles.twice.empty()) << "a mesh of two bundles: " << bundles.twice.front();
  for (const std::string& strName : names) {
    const auto it = bundles.meshes.find(strName);
    if (it == bundles.meshes.end()) {
      ADD_FAILURE() << strName << " has no mesh";
      continue;
    }
    const MeshLook look = LookOf(it->second.Get());
    EXPECT_GE(look.uShapes, 2u) << strName << " has nothing to draw";
    if (strName.rfind("IO_", 0) == 0) {
      EXPECT_GE(look.Across(), 6.0f) << strName;
    }
    const auto [at, bNew] = seen[strName.rfind("IO_", 0) == 0].emplace(look.strBytes, strName);
    EXPECT_TRUE(bNew) << strName << " looks just like " << at->second;
  }
}

// Every payload kind the game builds flies as its own mesh: the equipment
// file its class reads (the "(equipment N)" of the file's first line, N
// its class's equipment id) names "IO_<kind>_01", which the bundle holds
// with shapes to draw. No file names a mesh of no kind, nor one another
// file names.
TEST(ContentToolTest, EveryBuiltPayloadKindFliesAsItsOwnMesh) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const std::string strSource = test_support::SourceDataFolder() + "/..";
  // The built kinds and their classes, from the pools' table.
  const std::string strPools = ReadFile(strSource + "/game/equipment/PayloadMan.cpp");
  const std::regex built("PayloadEnum::kPayload_([A-Za-z0-9]+), &CreateKind<([A-Za-z0-9]+)>");
  std::map<std::string, std::string> kindOfClass;
  for (auto it = std::sregex_iterator(strPools.begin(), strPools.end(), built); it != std::sregex_iterator();
       ++it)
    kindOfClass[(*it)[2]] = (*it)[1];
  ASSERT_GE(kindOfClass.size(), 50u);
  // Each class's equipment id, from its own declaration.
  std::map<int, std::string> kindOfEquipment;
  for (const auto& entry : std::filesystem::directory_iterator(strSource + "/game/equipment")) {
    if (entry.path().extension() != ".h") continue;
    const std::string strText = ReadFile(entry.path().string());
    const std::regex declared("class ([A-Za-z0-9]+) : public [^{]*\\{");
    std::vector<std::pair<size_t, std::string>> classes;
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), declared);
         it != std::sregex_iterator(); ++it)
      classes.push_back({static_cast<size_t>(it->position()), (*it)[1]});
    for (size_t i = 0; i < classes.size(); ++i) {
      const auto kind = kindOfClass.find(classes[i].second);
      if (kind == kindOfClass.end()) continue;
      const size_t uEnd = i + 1 < classes.size() ? classes[i + 1].first : strText.size();
      const std::string strBody = strText.substr(classes[i].first, uEnd - classes[i].first);
      std::smatch m;
      if (std::regex_search(strBody, m, std::regex("GetEquipID\\(\\) override \\{ return ([0-9]+);")))
        kindOfEquipment[std::stoi(m[1])] = kind->second;
    }
  }
  ASSERT_EQ(kindOfEquipment.size(), kindOfClass.size())
      << "a built kind's class has no equipment id of its own";
  std::map<std::string, std::string> fileOfMesh;
  std::set<std::string> named;
  const std::set<std::string> kinds = [] {
    const std::vector<std::string> v = PayloadKinds();
    return std::set<std::string>(v.begin(), v.end());
  }();
  for (const auto& entry :
       std::filesystem::directory_iterator(test_support::SourceDataFolder() + "/Scripts/equip")) {
    const std::string strText = ReadFile(entry.path().string());
    const std::string strFile = entry.path().filename().string();
    std::smatch m;
    if (!std::regex_search(strText, m, std::regex("PayloadMeshName = \"([^\"]*)\";")) || m[1] == "") continue;
    const std::string strMesh = m[1];
    std::smatch k;
    ASSERT_TRUE(std::regex_match(strMesh, k, std::regex("IO_([A-Za-z0-9]+)_01")))
        << strFile << ": " << strMesh;
    EXPECT_EQ(kinds.count(k[1]), 1u) << strFile << " names " << strMesh << ", of no payload kind";
    const auto [at, bNew] = fileOfMesh.emplace(strMesh, strFile);
    EXPECT_TRUE(bNew) << strFile << " and " << at->second << " both name " << strMesh;
    const auto mesh = bundles.meshes.find(strMesh);
    if (mesh == bundles.meshes.end()) {
      ADD_FAILURE() << strFile << " names " << strMesh << ", which no bundle holds";
      continue;
    }
    EXPECT_GE(LookOf(mesh->second.Get()).uShapes, 2u) << strMesh << " has nothing to draw";
    std::smatch id;
    if (std::regex_search(strText, id, std::regex("\\(equipment ([0-9]+)\\)"))) {
      const auto kind = kindOfEquipment.find(std::stoi(id[1]));
      if (kind != kindOfEquipment.end()) {
        EXPECT_EQ(strMesh, "IO_" + kind->second + "_01")
            << strFile << " is read by the " << kind->second << " payloads";
        named.insert(kind->second);
      }
    }
  }
  for (const auto& [iEquipment, strKind] : kindOfEquipment)
    EXPECT_EQ(named.count(strKind), 1u)
        << "the " << strKind << " payloads (equipment " << iEquipment << ") name no mesh and fly unseen";
}

// Both batteries name the spark meshes the bundle holds: the arc runs 100
// units along +x from its start (the battery scales it to each link) and
// the crackle rings its centre 100 across (scaled to the target), each
// flickering through its "Go" cycle.
TEST(ContentToolTest, TheBatteriesArcAndShockedLooksSpanWhatTheyAreScaledFromAndFlicker) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  for (const char* pszFile : {"DodgyPhoneBattery.txt", "ChargedDodgyPhoneBattery.txt"}) {
    SCOPED_TRACE(pszFile);
    const std::string strText = ReadFile(test_support::SourceDataFolder() + "/Scripts/equip/" + pszFile);
    for (const char* pszKey : {"LightningMesh", "ShockedMesh"}) {
      SCOPED_TRACE(pszKey);
      std::smatch m;
      ASSERT_TRUE(std::regex_search(strText, m, std::regex(std::string(pszKey) + " = \"([^\"]+)\";")));
      const auto mesh = bundles.meshes.find(m[1]);
      ASSERT_NE(mesh, bundles.meshes.end()) << m[1] << ": no bundle holds it";
      const MeshLook look = LookOf(mesh->second.Get());
      EXPECT_GE(look.uShapes, 1u) << "nothing to draw";
      if (std::string(pszKey) == "LightningMesh") {
        EXPECT_NEAR(look.afLow[0], 0.0f, 3.0f);
        EXPECT_NEAR(look.afHigh[0], 100.0f, 3.0f);
        EXPECT_LT(look.afHigh[1] - look.afLow[1], 20.0f);  // a bolt, not a blob
      } else {
        for (int a = 0; a < 2; ++a) {
          EXPECT_NEAR(look.afHigh[a] - look.afLow[a], 100.0f, 15.0f) << a;
          EXPECT_NEAR(look.afHigh[a] + look.afLow[a], 0.0f, 10.0f) << a;
        }
      }
      XAnimClipLibrary* pClips = mesh->second->FindGraphObject();
      ASSERT_NE(pClips, nullptr);
      ASSERT_NE(pClips->GetClipInfo(0), nullptr);
      EXPECT_STREQ(pClips->GetClipInfo(0)->name.c_str(), "Go");
    }
  }
}

// The generated held meshes keep the points the game hangs things at where
// their shapes have them: a muzzle at the barrel's or nozzle's end, a bat's
// tip at the end of its shaft.
TEST(ContentToolTest, MuzzlesAndTipsLieAtTheEndOfTheirShapes) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  std::string strText, strError;
  ASSERT_TRUE(SourceReader()(Content::kStylePath, strText));
  Content::Style style;
  ASSERT_TRUE(Content::ReadStyle(Content::kStylePath, strText, style, strError)) << strError;
  ASSERT_TRUE(SourceReader()("Content/Equipment/Families.txt", strText));
  std::vector<Content::FamilyRow> rows;
  ASSERT_TRUE(Content::ReadFamilies("Families.txt", strText, style, rows, strError)) << strError;
  std::set<std::string> families;
  uint32_t uChecked = 0;
  for (const Content::FamilyRow& row : rows) {
    families.insert(row.strFamily);
    ASSERT_TRUE(bundles.meshes.count(row.strMesh)) << row.strMesh;
    XMeshDescriptor* pMesh = bundles.meshes.at(row.strMesh).Get();
    std::vector<std::pair<std::string, XMatrix43f>> groups;
    RestTransforms(pMesh->GetGraphRootNode(), XMatrix43f(), groups, true);
    const MeshLook look = LookOf(pMesh);
    for (const auto& [strName, m] : groups) {
      if (strName != "muzzleLocator" && strName != "batTipLocator") continue;
      ++uChecked;
      // The shape's far end in x is within a unit of the locator (a flare
      // or prongs may stand a little beyond it).
      EXPECT_NEAR(look.afHigh[0], m.m41, strName == "batTipLocator" ? 3.0f : 1.0f) << row.strMesh << " " << strName;
      EXPECT_GE(look.afHigh[0], m.m41 - 0.05f) << row.strMesh << " " << strName;
    }
  }
  EXPECT_GE(uChecked, 30u);
  const std::vector<std::string> all = Content::FamilyNames();
  // (The giblets', the scenery's, the vehicles' and the crates' tables hold
  // the rest.)
  for (const std::string& strFamily : all) {
    if (strFamily != "Shard" && strFamily != "Hills" && strFamily != "Vehicle" && strFamily != "Crate") {
      EXPECT_TRUE(families.count(strFamily)) << strFamily << " has no member";
    }
  }
  // The animals walk.
  XAnimClipLibrary* pSheep = bundles.meshes.at("IO_Sheep_01")->FindGraphObject();
  ASSERT_NE(pSheep, nullptr);
  EXPECT_STREQ(pSheep->GetClipInfo(0)->name.c_str(), "Walk");
}

// Each of the clips "Team1" .. "Team6" of the mesh shows its own band
// ("Band<n>") and no other.
void ExpectEachTeamClipShowsItsBand(XAnimClipLibrary* pClips, const std::string& strMesh) {
  for (int n = 1; n <= 6; ++n) {
    const std::string strClip = "Team" + std::to_string(n);
    const std::map<uint32_t, float> pose = ClipPose(pClips, strClip.c_str(), 0.5f);
    ASSERT_FALSE(pose.empty()) << strMesh << " has no " << strClip;
    for (int b = 1; b <= 6; ++b) {
      const int32_t iAttribute = ClipAttribute(pClips, ("Band" + std::to_string(b)).c_str(), "Scale", 1);
      ASSERT_GE(iAttribute, 0) << strMesh;
      EXPECT_EQ(pose.at(static_cast<uint32_t>(iAttribute)), b == n ? 1.0f : 0.0f)
          << strMesh << " " << strClip << " band " << b;
    }
  }
}

// Half the height of the named collision box of the game options, which
// a set-down payload's position is the middle of; 0 when it is not there.
float HalfCollisionBoxHeight(const char* pszBox) {
  const std::string strOptions = ReadFile(test_support::SourceDataFolder() + "/Scripts/GameOptions.txt");
  const std::regex box(
      std::string("\n +") + pszBox +
      " = \\{ TopLeft = \\{ x = [-0-9.]+; y = ([-0-9.]+); \\} BottomRight = \\{ x = [-0-9.]+; y = "
      "([-0-9.]+); \\} \\}");
  std::smatch at;
  if (!std::regex_search(strOptions, at, box)) return 0.0f;
  return 0.5f * (std::stof(at[2]) - std::stof(at[1]));
}

// Each sentry gun's equipment file names a mesh the bundle holds, each its
// own look, with the clips the gun plays: the aim and foot controls over
// two units, its state clips, and "Team1" .. "Team6" each showing its own
// band and no other. Its muzzle stands where the gun's bullets start (the
// file's "BulletOffset" from its position), and its feet on the bottom of
// its collision box.
TEST(ContentToolTest, EverySentryGunLooksItsOwnWithItsMuzzleWhereItsBulletsStart) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const float fHalfBox = HalfCollisionBoxHeight("SentryGun");
  ASSERT_GT(fHalfBox, 0.0f);
  const std::regex mesh("PayloadMeshName = \"([^\"]+)\";");
  const std::regex offset("BulletOffset = \\{ x = ([-0-9.]+); y = ([-0-9.]+); \\}");
  std::set<std::string> looks;
  for (const char* pszFile : {"SentryGun", "SentryGunLite", "KX7SentryGun"}) {
    const std::string strText =
        ReadFile(test_support::SourceDataFolder() + "/Scripts/equip/" + pszFile + ".txt");
    std::smatch named, at;
    ASSERT_TRUE(std::regex_search(strText, named, mesh)) << pszFile;
    ASSERT_TRUE(std::regex_search(strText, at, offset)) << pszFile;
    const std::string strMesh = named[1];
    ASSERT_TRUE(bundles.meshes.count(strMesh)) << pszFile << ": no bundle holds " << strMesh;
    XMeshDescriptor* pMesh = bundles.meshes.at(strMesh).Get();
    const MeshLook look = LookOf(pMesh);
    EXPECT_TRUE(looks.insert(look.strBytes).second) << strMesh << " looks like another sentry gun";
    EXPECT_NEAR(look.afLow[1], -fHalfBox, 0.5f) << strMesh << ": the feet are not on the land";
    EXPECT_LE(look.afHigh[1], fHalfBox * 1.5f) << strMesh;
    std::vector<std::pair<std::string, XMatrix43f>> groups;
    RestTransforms(pMesh->GetGraphRootNode(), XMatrix43f(), groups, true);
    bool bMuzzle = false;
    for (const auto& [strName, m] : groups)
      if (strName == "Muzzle") {
        bMuzzle = true;
        EXPECT_NEAR(m.m41, std::stof(at[1]), 0.5f)
            << strMesh << ": the muzzle is not where the bullets start";
        EXPECT_NEAR(m.m42, std::stof(at[2]), 0.5f)
            << strMesh << ": the muzzle is not where the bullets start";
      }
    EXPECT_TRUE(bMuzzle) << strMesh << " has no Muzzle";
    XAnimClipLibrary* pClips = pMesh->FindGraphObject();
    ASSERT_NE(pClips, nullptr) << strMesh;
    std::map<std::string, float> clips;
    for (uint32_t i = 0; i < pClips->GetLibraryInfo()->m_nClipCount; ++i)
      clips[pClips->GetClipInfo(i)->name.c_str()] = pClips->GetClipInfo(i)->fLength;
    for (const char* pszClip : {"Activate", "Idle", "Firing"})
      EXPECT_TRUE(clips.count(pszClip)) << strMesh << " " << pszClip;
    // A full turn of the barrel and the feet's two limits span two units.
    EXPECT_FLOAT_EQ(clips["Aim"], 2.0f) << strMesh;
    EXPECT_FLOAT_EQ(clips["FootAngle"], 2.0f) << strMesh;
    // The gun set down faces left, its mesh mirrored in x: the barrel the
    // aim control turns shows at the angle of the clip time (right at 0,
    // up at 0.5, left at 1, down at 1.5).
    const int32_t iAim = ClipAttribute(pClips, "Barrel", "Rotate", 2);
    ASSERT_GE(iAim, 0) << strMesh;
    for (const float fTime : {0.0f, 0.5f, 1.0f, 1.5f}) {
      const float fModel = ClipPose(pClips, "Aim", fTime).at(static_cast<uint32_t>(iAim));
      const float fShown = 3.14159265f - fModel, fWanted = fTime * 3.14159265f;
      EXPECT_NEAR(std::cos(fShown), std::cos(fWanted), 1e-4f) << strMesh << " at " << fTime;
      EXPECT_NEAR(std::sin(fShown), std::sin(fWanted), 1e-4f) << strMesh << " at " << fTime;
    }
    ExpectEachTeamClipShowsItsBand(pClips, strMesh);
  }
}

// Each electromagnet's file names an attracting and a repelling mesh the
// bundle holds: four looks of their own, each standing on the bottom of
// the collision box and filling most of its height.
TEST(ContentToolTest, EveryElectromagnetHasItsOwnAttractingAndRepellingLook) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const float fHalfBox = HalfCollisionBoxHeight("Electromagnet");
  ASSERT_GT(fHalfBox, 0.0f);
  const std::regex mesh("(PayloadMeshName|PayloadMeshNameRepel) = \"([^\"]+)\";");
  std::set<std::string> looks;
  for (const char* pszFile : {"Electromagnet", "IndustrialElectromagnet"}) {
    const std::string strText =
        ReadFile(test_support::SourceDataFolder() + "/Scripts/equip/" + pszFile + ".txt");
    std::map<std::string, std::string> named;
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), mesh); it != std::sregex_iterator();
         ++it)
      named[(*it)[1]] = (*it)[2];
    ASSERT_EQ(named.size(), 2u) << pszFile;
    for (const auto& [strKey, strMesh] : named) {
      ASSERT_TRUE(bundles.meshes.count(strMesh)) << pszFile << ": no bundle holds " << strMesh;
      const MeshLook look = LookOf(bundles.meshes.at(strMesh).Get());
      EXPECT_TRUE(looks.insert(look.strBytes).second) << strMesh << " looks like another magnet";
      EXPECT_NEAR(look.afLow[1], -fHalfBox, 0.5f) << strMesh << ": the magnet does not stand on the land";
      EXPECT_GE(look.afHigh[1], fHalfBox * 0.5f) << strMesh;
      EXPECT_LE(look.afHigh[1], fHalfBox + 1.0f) << strMesh;
    }
  }
  EXPECT_EQ(looks.size(), 4u);
}

// Every vehicle file names five meshes the bundle holds, one a damage
// level and the wreck last, each its own look and the size of a vehicle
// (several creatures across). Each has the points its driver, gun and
// effects hang at, the gun's muzzle at the end of a forward gun, and the
// clips the vehicle plays: "Impact", "Team1" .. "Team6" (each showing its
// own band and no other), "Dubstep" and the tints.
TEST(ContentToolTest, EveryVehicleShowsItsDamageLevelsAndWreckWithItsPointsAndClips) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const std::string strFolder = test_support::SourceDataFolder() + "/Scripts/Vehicles";
  const std::regex level("Mesh([0-4]) = \\{ Mesh = \"([^\"]*)\";");
  uint32_t uVehicles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(strFolder)) {
    const std::string strStem = entry.path().stem().string();
    if (strStem == "defaults" || strStem == "None" || strStem == "VehicleEnabled") continue;
    ++uVehicles;
    const std::string strText = ReadFile(entry.path().string());
    std::string astrMesh[5];
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), level); it != std::sregex_iterator(); ++it)
      astrMesh[std::stoi((*it)[1])] = (*it)[2];
    std::set<std::string> looks;
    for (int i = 0; i < 5; ++i) {
      const std::string& strMesh = astrMesh[i];
      ASSERT_FALSE(strMesh.empty()) << strStem << " names no mesh " << i;
      ASSERT_TRUE(bundles.meshes.count(strMesh)) << strStem << ": no bundle holds " << strMesh;
      XMeshDescriptor* pMesh = bundles.meshes.at(strMesh).Get();
      const MeshLook look = LookOf(pMesh);
      EXPECT_GE(look.Across(), 25.0f) << strMesh;
      EXPECT_LE(look.Across(), 120.0f) << strMesh;
      EXPECT_TRUE(looks.insert(look.strBytes).second) << strMesh << " looks like another level of " << strStem;
      std::map<std::string, XMatrix43f> points;
      std::vector<std::pair<std::string, XMatrix43f>> groups;
      RestTransforms(pMesh->GetGraphRootNode(), XMatrix43f(), groups, true);
      for (const auto& [strName, m] : groups) points[strName] = m;
      for (const char* psz : {"Seat", "Gun", "Muzzle", "Exhaust", "Smoke"})
        EXPECT_TRUE(points.count(psz)) << strMesh << " has no " << psz;
      if ((strStem == "Tank" || strStem == "StaticSniper") && i < 4 && points.count("Muzzle")) {
        EXPECT_NEAR(points["Muzzle"].m41, look.afHigh[0], 2.0f) << strMesh << ": the muzzle is not at the gun's end";
      }
      XAnimClipLibrary* pClips = pMesh->FindGraphObject();
      ASSERT_NE(pClips, nullptr) << strMesh;
      for (const char* psz : {"Impact", "Dubstep", "TintNone", "TintPoisoned", "TintElectrocuted", "TintBurnt",
                              "TintElectrocutedToPoisoned", "TintBurntToPoisoned"})
        EXPECT_GE(ClipIndex(pClips, psz), 0) << strMesh << " has no " << psz;
      ExpectEachTeamClipShowsItsBand(pClips, strMesh);
      // The jolt moves the body and comes back to rest.
      const int32_t iBody = ClipAttribute(pClips, "Body", "Translate", 1);
      ASSERT_GE(iBody, 0) << strMesh;
      const float fRest = ClipPose(pClips, "Impact", 0.0f).at(static_cast<uint32_t>(iBody));
      EXPECT_LT(ClipPose(pClips, "Impact", 0.12f).at(static_cast<uint32_t>(iBody)), fRest - 0.5f) << strMesh;
      EXPECT_NEAR(ClipPose(pClips, "Impact", 0.4f).at(static_cast<uint32_t>(iBody)), fRest, 1e-3f) << strMesh;
    }
    EXPECT_NE(astrMesh[4].find("Wreck"), std::string::npos) << strStem << "'s last mesh is not its wreck";
  }
  EXPECT_EQ(uVehicles, 9u);
}

// The front end's cover, as Core's bundle holds it (its see-through
// material read back from the file): one darkening plate one unit square,
// in front of the screen's plane, facing the viewer, white, in the cover's
// material with the darkening blend and no depth writes, so that its tint
// alone says how much it darkens.
TEST(ContentToolTest, TheFrontEndsCoverIsOneWhiteDarkeningPlateInItsMaterial) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  ASSERT_EQ(bundles.meshes.count("FEPanelCoverup"), 1u);
  EXPECT_EQ(bundles.bundleOf.at("FEPanelCoverup"), "Core.bdl");
  std::vector<XShape*> shapes;
  ShapesOf(bundles.meshes.at("FEPanelCoverup")->GetGraphRootNode(), shapes);
  ASSERT_EQ(shapes.size(), 1u);
  XShape* pShape = shapes[0];
  EXPECT_EQ((pShape->m_Flags >> 1) & 3u, 1u);
  ASSERT_TRUE(pShape->m_pShader && pShape->m_pShader->GetClass()->IsKindOf(&XSimpleShader::c_class));
  auto* pShader = static_cast<XSimpleShader*>(pShape->m_pShader);
  EXPECT_STREQ(pShader->m_Name.c_str(), "UI_Trans_Fade");
  const int32_t iBlend = XSimpleShader::IndexOfClass(pShader, &XBlendModeGL::c_class);
  const int32_t iWrite = XSimpleShader::IndexOfClass(pShader, &XZBufferWriteEnable::c_class);
  ASSERT_GE(iBlend, 0);
  ASSERT_GE(iWrite, 0);
  auto* pBlend = static_cast<XBlendModeGL*>(XSListEntry(pShader->m_Attributes, static_cast<uint32_t>(iBlend)));
  EXPECT_EQ(pBlend->m_SourceFactor, kBlendFactorZero);
  EXPECT_EQ(pBlend->m_DestFactor, kBlendFactorOneMinusSrcColor);
  EXPECT_EQ(static_cast<XZBufferWriteEnable*>(XSListEntry(pShader->m_Attributes, static_cast<uint32_t>(iWrite)))->m_Enable, 0);
  auto* pSet = static_cast<XGeoSet*>(pShape->m_pGeometry);
  XSVertexArray coords, colours, normals;
  ASSERT_TRUE(XSGetVertexArray(pSet->m_pCoordSet, &coords));
  ASSERT_TRUE(XSGetVertexArray(pSet->m_pColorSet, &colours));
  ASSERT_TRUE(XSGetVertexArray(pSet->m_pNormalSet, &normals));
  EXPECT_EQ(pSet->m_PrimitiveCount, 2u);
  float afLow[3] = {1e9f, 1e9f, 1e9f}, afHigh[3] = {-1e9f, -1e9f, -1e9f};
  const auto* pP = reinterpret_cast<const float*>(coords.Data());
  const auto* pC = reinterpret_cast<const float*>(colours.Data());
  const auto* pN = reinterpret_cast<const float*>(normals.Data());
  for (uint32_t v = 0; v < coords.VertexCount(); ++v) {
    for (int a = 0; a < 3; ++a) {
      afLow[a] = std::min(afLow[a], pP[3 * v + a]);
      afHigh[a] = std::max(afHigh[a], pP[3 * v + a]);
    }
    for (int c = 0; c < 4; ++c) EXPECT_EQ(pC[4 * v + c], 1.0f) << "vertex " << v;
    EXPECT_NEAR(pN[3 * v + 2], 1.0f, 1e-6f) << "vertex " << v;
  }
  // One unit across: the screen stretches it by twice its width.
  EXPECT_FLOAT_EQ(afHigh[0] - afLow[0], 1.0f);
  EXPECT_FLOAT_EQ(afHigh[1] - afLow[1], 1.0f);
  EXPECT_FLOAT_EQ(afLow[2], 0.5f);
  EXPECT_FLOAT_EQ(afHigh[2], 0.5f);
}

// The path a dialog pops up along, as Core's bundle holds it: nothing
// drawn, its "PopupLocator" under the bone the clips move; "In" brings it
// from 48 below to rest and "Out" takes it back, a quarter second each.
TEST(ContentToolTest, ThePopupsLocatorComesUpFromBelowAndGoesBack) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  ASSERT_EQ(bundles.meshes.count("PopupLocator"), 1u);
  EXPECT_EQ(bundles.bundleOf.at("PopupLocator"), "Core.bdl");
  XMeshDescriptor* pMesh = bundles.meshes.at("PopupLocator").Get();
  std::vector<XShape*> shapes;
  ShapesOf(pMesh->GetGraphRootNode(), shapes);
  EXPECT_TRUE(shapes.empty());
  std::vector<std::pair<std::string, XMatrix43f>> groups;
  RestTransforms(pMesh->GetGraphRootNode(), XMatrix43f(), groups, true);
  EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.first == "PopupLocator"; }));
  XAnimClipLibrary* pClips = pMesh->FindGraphObject();
  ASSERT_NE(pClips, nullptr);
  const int32_t iY = ClipAttribute(pClips, "Popup", "Translate", 1);
  ASSERT_GE(iY, 0);
  const struct {
    const char* pszClip;
    float fTime, fY;
  } kCases[] = {{"In", 0.0f, -48.0f}, {"In", 0.25f, 0.0f}, {"Out", 0.0f, 0.0f}, {"Out", 0.25f, -48.0f}};
  for (const auto& k : kCases) {
    const int32_t iClip = ClipIndex(pClips, k.pszClip);
    ASSERT_GE(iClip, 0) << k.pszClip;
    EXPECT_FLOAT_EQ(pClips->GetClipInfo(static_cast<uint32_t>(iClip))->fLength, 0.25f) << k.pszClip;
    EXPECT_NEAR(ClipPose(pClips, k.pszClip, k.fTime).at(static_cast<uint32_t>(iY)), k.fY, 1e-3f)
        << k.pszClip << " at " << k.fTime;
  }
  // Half way in it is on its way up.
  const float fHalf = ClipPose(pClips, "In", 0.125f).at(static_cast<uint32_t>(iY));
  EXPECT_LT(fHalf, -1.0f);
  EXPECT_GT(fHalf, -47.0f);
}

// Every crate kind that names a mesh (its block's "Mesh" in crates.txt)
// and the vital crate have one of their own, a crate's size, with the
// marker's "Vital" point on the lid and the four clips the crate plays:
// "Fall" opens the parachute, "Close" folds it away over the half second
// the logic waits for it, "Land" (half a second, as the logic times it)
// and "Idle" leave it folded. The parachute is folded at rest, for a crate
// that teleports in.
TEST(ContentToolTest, EveryCrateHasItsMeshParachuteAndClips) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const std::string strCrates = ReadFile(test_support::SourceDataFolder() + "/Scripts/crates.txt");
  const std::regex named("\n        Mesh = \"([^\"]+)\";");
  std::vector<std::string> meshes = {"VitalCrate"};
  for (auto it = std::sregex_iterator(strCrates.begin(), strCrates.end(), named); it != std::sregex_iterator(); ++it)
    meshes.push_back((*it)[1]);
  EXPECT_EQ(meshes.size(), 5u);  // weapon, utility, health and cog crates; a vehicle drops as itself
  std::set<std::string> looks;
  for (const std::string& strMesh : meshes) {
    ASSERT_TRUE(bundles.meshes.count(strMesh)) << "no bundle holds " << strMesh;
    XMeshDescriptor* pMesh = bundles.meshes.at(strMesh).Get();
    const MeshLook look = LookOf(pMesh);
    // The crate stands centred on its point, the parachute above it: its
    // bottom is half its height below.
    const float fHeight = -2.0f * look.afLow[1];
    EXPECT_GE(fHeight, 8.0f) << strMesh;
    EXPECT_LE(fHeight, 24.0f) << strMesh;
    EXPECT_TRUE(looks.insert(look.strBytes).second) << strMesh << " looks like another crate";
    std::vector<std::pair<std::string, XMatrix43f>> groups;
    RestTransforms(pMesh->GetGraphRootNode(), XMatrix43f(), groups, true);
    bool bVital = false;
    for (const auto& [strName, m] : groups)
      if (strName == "Vital") {
        bVital = true;
        EXPECT_NEAR(m.m42, fHeight * 0.5f, 0.5f) << strMesh << ": the marker's point is not on the lid";
      }
    EXPECT_TRUE(bVital) << strMesh;
    XAnimClipLibrary* pClips = pMesh->FindGraphObject();
    ASSERT_NE(pClips, nullptr) << strMesh;
    const int32_t iChute = ClipAttribute(pClips, "Parachute", "Scale", 1);
    ASSERT_GE(iChute, 0) << strMesh;
    struct Case {
      const char* pszClip;
      float fTime, fChute;
    };
    const Case cases[] = {{"Fall", 0.0f, 1.0f},  {"Fall", 1.3f, 1.0f}, {"Close", 0.0f, 1.0f}, {"Close", 0.5f, 0.0f},
                          {"Land", 0.25f, 0.0f}, {"Idle", 1.0f, 0.0f}};
    for (const Case& k : cases) {
      const std::map<uint32_t, float> pose = ClipPose(pClips, k.pszClip, k.fTime);
      ASSERT_TRUE(pose.count(static_cast<uint32_t>(iChute))) << strMesh << " " << k.pszClip;
      EXPECT_NEAR(pose.at(static_cast<uint32_t>(iChute)), k.fChute, 1e-3f) << strMesh << " " << k.pszClip << " at "
                                                                              << k.fTime;
    }
    for (const char* psz : {"Close", "Land"})
      EXPECT_FLOAT_EQ(pClips->GetClipInfo(static_cast<uint32_t>(ClipIndex(pClips, psz)))->fLength, 0.5f)
          << strMesh << " " << psz;
  }
}

// The scenery and the giblets the first match asks for are drawn: China's
// hills stand behind the whole landscape cell (x 0 to 2047) and rise above
// the land's top, and every giblet has shapes.
TEST(ContentToolTest, TheThemesSceneryAndTheGibletsHaveShapes) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  ASSERT_TRUE(bundles.meshes.count("ChinaHills1"));
  const MeshLook hills = LookOf(bundles.meshes.at("ChinaHills1").Get());
  EXPECT_LE(hills.afLow[0], 0.0f);
  EXPECT_GE(hills.afHigh[0], 2047.0f);
  EXPECT_GT(hills.afHigh[1], 0.0f);
  // The background pass is opaque and draws without depth: the hills are of
  // the opaque class, with no outline hull to lie over their fill.
  std::vector<XShape*> shapes;
  ShapesOf(bundles.meshes.at("ChinaHills1")->GetGraphRootNode(), shapes);
  ASSERT_FALSE(shapes.empty());
  for (XShape* pShape : shapes) {
    EXPECT_EQ((pShape->m_Flags >> 1) & 3u, 0u) << pShape->m_Name.c_str();
    EXPECT_EQ(std::string(pShape->m_Name.c_str()).find("Outline"), std::string::npos) << pShape->m_Name.c_str();
  }
  // What a background object shows when its world names no mesh: hills of
  // their own in the world system's bundle, which every world loads, drawn
  // as the theme's hills are.
  ASSERT_TRUE(bundles.meshes.count("Silhouette"));
  EXPECT_EQ(bundles.bundleOf.at("Silhouette"), "WorldSystem.bdl");
  const MeshLook silhouette = LookOf(bundles.meshes.at("Silhouette").Get());
  EXPECT_LE(silhouette.afLow[0], 0.0f);
  EXPECT_GE(silhouette.afHigh[0], 2047.0f);
  EXPECT_GT(silhouette.afHigh[1], 0.0f);
  EXPECT_NE(silhouette.strBytes, hills.strBytes);
  shapes.clear();
  ShapesOf(bundles.meshes.at("Silhouette")->GetGraphRootNode(), shapes);
  ASSERT_FALSE(shapes.empty());
  for (XShape* pShape : shapes) {
    EXPECT_EQ((pShape->m_Flags >> 1) & 3u, 0u) << pShape->m_Name.c_str();
    EXPECT_EQ(std::string(pShape->m_Name.c_str()).find("Outline"), std::string::npos) << pShape->m_Name.c_str();
  }
  // The back of the world's fish tank, which the water manager places at
  // the water level: the whole world across, from the surface down into
  // the deep, lighter at the top than at the bottom, with its "Go".
  ASSERT_TRUE(bundles.meshes.count("FishTankBack"));
  EXPECT_EQ(bundles.bundleOf.at("FishTankBack"), "WorldSystem.bdl");
  const MeshLook tank = LookOf(bundles.meshes.at("FishTankBack").Get());
  EXPECT_LE(tank.afLow[0], -4096.0f);
  EXPECT_GE(tank.afHigh[0], 4096.0f);
  EXPECT_NEAR(tank.afHigh[1], 0.0f, 1e-3f);
  EXPECT_LE(tank.afLow[1], -2048.0f);
  EXPECT_LT(tank.afHigh[2], 0.0f) << "not behind the water's plane";
  XAnimClipLibrary* pTankClips = bundles.meshes.at("FishTankBack")->FindGraphObject();
  ASSERT_NE(pTankClips, nullptr);
  EXPECT_GE(ClipIndex(pTankClips, "Go"), 0);
  shapes.clear();
  ShapesOf(bundles.meshes.at("FishTankBack")->GetGraphRootNode(), shapes);
  EXPECT_EQ(shapes.size(), 1u);
  // Its front, drawn over the front water: a see-through pane the world
  // across, just before the world's plane, from the surface into the deep,
  // that only tints what lies behind it (never so dense that a sunken
  // creature cannot be seen, densest in the deep and brightest at the
  // surface line), swelling with the back.
  ASSERT_TRUE(bundles.meshes.count("FishTank"));
  EXPECT_EQ(bundles.bundleOf.at("FishTank"), "WorldSystem.bdl");
  XAnimClipLibrary* pFrontClips = bundles.meshes.at("FishTank")->FindGraphObject();
  ASSERT_NE(pFrontClips, nullptr);
  EXPECT_GE(ClipIndex(pFrontClips, "Go"), 0);
  EXPECT_FLOAT_EQ(pFrontClips->GetClipInfo(static_cast<uint32_t>(ClipIndex(pFrontClips, "Go")))->fLength,
                  pTankClips->GetClipInfo(static_cast<uint32_t>(ClipIndex(pTankClips, "Go")))->fLength);
  shapes.clear();
  ShapesOf(bundles.meshes.at("FishTank")->GetGraphRootNode(), shapes);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(std::string(shapes[0]->m_Name.c_str()), "FishTankSeeThroughFill");
  XSVertexArray paneCoords, paneColours;
  auto* pPane = static_cast<XGeoSet*>(shapes[0]->m_pGeometry);
  ASSERT_TRUE(XSGetVertexArray(pPane->m_pCoordSet, &paneCoords));
  ASSERT_TRUE(XSGetVertexArray(pPane->m_pColorSet, &paneColours));
  ASSERT_EQ(paneCoords.VertexCount(), paneColours.VertexCount());
  const auto* pAt = reinterpret_cast<const float*>(paneCoords.Data());
  const auto* pTint = reinterpret_cast<const float*>(paneColours.Data());
  float afLow[3] = {1e30f, 1e30f, 1e30f}, afHigh[3] = {-1e30f, -1e30f, -1e30f};
  float fSurfaceAlpha = 0.0f, fDeepAlpha = 0.0f, fSurfaceLight = 0.0f, fDeepLight = 1e30f;
  for (uint32_t v = 0; v < paneCoords.VertexCount(); ++v) {
    for (int k = 0; k < 3; ++k) {
      afLow[k] = std::min(afLow[k], pAt[3 * v + k]);
      afHigh[k] = std::max(afHigh[k], pAt[3 * v + k]);
    }
    const float fAlpha = pTint[4 * v + 3], fLight = pTint[4 * v] + pTint[4 * v + 1] + pTint[4 * v + 2];
    EXPECT_GT(fAlpha, 0.0f);
    EXPECT_LE(fAlpha, 0.6f) << "the pane hides what lies behind it";
    if (pAt[3 * v + 1] >= -0.01f) {
      fSurfaceAlpha = std::max(fSurfaceAlpha, fAlpha);
      fSurfaceLight = std::max(fSurfaceLight, fLight);
    }
    if (pAt[3 * v + 1] <= -2047.99f) {
      fDeepAlpha = std::max(fDeepAlpha, fAlpha);
      fDeepLight = std::min(fDeepLight, fLight);
    }
  }
  EXPECT_LE(afLow[0], -4096.0f);
  EXPECT_GE(afHigh[0], 4096.0f);
  EXPECT_NEAR(afHigh[1], 0.0f, 1e-3f);
  EXPECT_LE(afLow[1], -2048.0f);
  EXPECT_GT(afLow[2], 0.0f) << "not before the world's plane";
  EXPECT_LT(fDeepLight, fSurfaceLight) << "the deep is no darker than the surface line";
  EXPECT_GT(fSurfaceAlpha, 0.0f);
  EXPECT_GT(fDeepAlpha, 0.0f);
  for (const char* psz : {"Giblet_Bazooka_Casing", "Giblet_Bazooka_Fin", "Giblet_China_Tile", "Giblet_China_Splinter",
                          "Giblet_China_Paving"}) {
    ASSERT_TRUE(bundles.meshes.count(psz)) << psz;
    const MeshLook look = LookOf(bundles.meshes.at(psz).Get());
    EXPECT_GE(look.uShapes, 2u) << psz;
    EXPECT_GT(look.Across(), 1.0f) << psz;
  }
}

// The gravestones of ours stand on the ground about as large as the plinth
// stone, the front end's plain button is the unit square the button item
// stretches, in the core bundle that every screen has loaded, and the laser
// strike's beam spans what the strike scales it from. No mesh
// of the bundles is an empty stand-in, save those whose geometry the game
// builds as it makes them and the one another family owes.
TEST(ContentToolTest, GravestonesTheFrontEndsButtonAndTheBeamHaveShapesOfTheirSize) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  for (const char* psz : {"CU_Gravestone_01", "Cross"}) {
    ASSERT_TRUE(bundles.meshes.count(psz)) << psz;
    EXPECT_EQ(bundles.bundleOf.at(psz), "In-Game.bdl") << psz;
    const MeshLook look = LookOf(bundles.meshes.at(psz).Get());
    EXPECT_GE(look.uShapes, 1u) << psz;
    // At most a mound sunk into the land below the foot.
    EXPECT_GE(look.afLow[1], -2.0f) << psz;
    EXPECT_LE(look.afLow[1], 0.5f) << psz;
    EXPECT_GE(look.afHigh[1], 14.0f) << psz;
    EXPECT_LE(look.afHigh[1], 20.0f) << psz;
    EXPECT_GE(look.afHigh[0] - look.afLow[0], 9.0f) << psz;
  }
  ASSERT_TRUE(bundles.meshes.count("FE_Button_001"));
  EXPECT_EQ(bundles.bundleOf.at("FE_Button_001"), "Core.bdl");
  const MeshLook button = LookOf(bundles.meshes.at("FE_Button_001").Get());
  EXPECT_GE(button.uShapes, 1u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(button.afLow[k], -0.5f, 1e-4f) << k;
    EXPECT_NEAR(button.afHigh[k], 0.5f, 1e-4f) << k;
  }
  // The strike's beam: 100 across and 100 long below its origin, which the
  // strike scales to its width and length.
  ASSERT_TRUE(bundles.meshes.count("LaserBeam"));
  const MeshLook beam = LookOf(bundles.meshes.at("LaserBeam").Get());
  EXPECT_NEAR(beam.afLow[0], -50.0f, 1e-3f);
  EXPECT_NEAR(beam.afHigh[0], 50.0f, 1e-3f);
  EXPECT_NEAR(beam.afLow[1], -100.0f, 1e-3f);
  EXPECT_NEAR(beam.afHigh[1], 0.0f, 1e-3f);
  // The ropes and the sky are built as they are made; the paper meshes and
  // the interleaved stone hold their vertices in forms this look does not
  // read; a dialog's popup path draws nothing.
  const std::set<std::string> notRead = {"NinjaRope", "NinjaRope_002", "NinjaRope_003", "GoatRope", "Skybox",
                                         "GravestoneInterleaved", "PopupLocator"};
  for (const auto& [strName, pMesh] : bundles.meshes) {
    if (notRead.count(strName) || strName.rfind("Paper", 0) == 0) continue;
    EXPECT_GE(LookOf(pMesh.Get()).uShapes, 1u) << strName << " of " << bundles.bundleOf.at(strName) << " has no shape";
  }
}

// A grave plays its "Go" when it is set down (the creature starts it at a
// random point): two seconds long on every gravestone the game names, and
// on the two our tool makes a sway about the foot that comes back to the
// pose it started from, so that a cycle shows no jump.
TEST(ContentToolTest, EveryGravestoneHasItsGoClipAndOursSwayBackToWhereTheyStarted) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  for (const char* psz : {"CU_Gravestone_01", "Cross", "Gravestone"}) {
    SCOPED_TRACE(psz);
    ASSERT_TRUE(bundles.meshes.count(psz));
    XAnimClipLibrary* pClips = bundles.meshes.at(psz)->FindGraphObject();
    ASSERT_NE(pClips, nullptr);
    const int32_t iGo = ClipIndex(pClips, "Go");
    ASSERT_GE(iGo, 0);
    EXPECT_FLOAT_EQ(pClips->GetClipInfo(static_cast<uint32_t>(iGo))->fLength, 2.0f);
    if (std::string(psz) == "Gravestone") continue;  // read from its RTG text, whose clip has no keys of ours
    const std::map<uint32_t, float> start = ClipPose(pClips, "Go", 0.0f), end = ClipPose(pClips, "Go", 2.0f);
    ASSERT_FALSE(start.empty()) << "the clip moves nothing";
    float fSwing = 0.0f;
    for (const float fTime : {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f})
      for (const auto& [uAttribute, fValue] : ClipPose(pClips, "Go", fTime))
        fSwing = std::max(fSwing, std::fabs(fValue - start.at(uAttribute)));
    EXPECT_GT(fSwing, 1e-3f) << "the stone does not sway";
    for (const auto& [uAttribute, fValue] : start)
      EXPECT_NEAR(end.at(uAttribute), fValue, 1e-4f) << uAttribute;
  }
}

// The front end's 3-D background: the four theme scenes the background
// shows by number, each wide enough to fill the view behind the screens and
// looping a "Go"; the stage whose four transitions open, close and swing it
// and end where it rests. Both in the core bundle, which the front end has
// loaded. And the dubstep gun's beam: one unit long from its origin, its
// quarter-second "FireBeam" thinning it to nothing.
TEST(ContentToolTest, TheFrontEndsBackgroundsAndStageAndTheDubstepBeam) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  std::set<std::string> looks;
  for (const char* psz :
       {"BG_FactoryTheme_01", "BG_FactoryExteriorTheme_02", "BG_WeaponsTestSiteTheme_03", "GreenPastures_unknown"}) {
    ASSERT_TRUE(bundles.meshes.count(psz)) << psz;
    EXPECT_EQ(bundles.bundleOf.at(psz), "Core.bdl") << psz;
    XMeshDescriptor* pMesh = bundles.meshes.at(psz).Get();
    const MeshLook look = LookOf(pMesh);
    EXPECT_TRUE(looks.insert(look.strBytes).second) << psz << " looks like another theme";
    EXPECT_GE(look.afHigh[0] - look.afLow[0], 800.0f) << psz;
    EXPECT_GE(look.afHigh[1] - look.afLow[1], 500.0f) << psz;
    XAnimClipLibrary* pClips = pMesh->FindGraphObject();
    ASSERT_NE(pClips, nullptr) << psz;
    EXPECT_GE(ClipIndex(pClips, "Go"), 0) << psz;
  }
  ASSERT_TRUE(bundles.meshes.count("FE_Background_01"));
  EXPECT_EQ(bundles.bundleOf.at("FE_Background_01"), "Core.bdl");
  XAnimClipLibrary* pStage = bundles.meshes.at("FE_Background_01")->FindGraphObject();
  ASSERT_NE(pStage, nullptr);
  const auto iOpen = static_cast<uint32_t>(ClipAttribute(pStage, "Panel", "Scale", 1));
  const auto iSwing = static_cast<uint32_t>(ClipAttribute(pStage, "Panel", "Rotate", 1));
  struct Pose {
    const char* pszClip;
    float fTime;
    uint32_t uAttribute;
    float fLow, fHigh;
  };
  const Pose kPoses[] = {{"On", 0.0f, iOpen, 0.0f, 0.1f},      {"On", 0.3f, iOpen, 0.99f, 1.01f},
                         {"Off", 0.2f, iOpen, 0.0f, 0.1f},     {"Off", 0.3f, iOpen, 0.99f, 1.01f},
                         {"Flip1", 0.15f, iSwing, 1.5f, 1.6f}, {"Flip1", 0.3f, iSwing, -0.01f, 0.01f},
                         {"Flip2", 0.15f, iSwing, -1.6f, -1.5f}, {"Flip2", 0.3f, iSwing, -0.01f, 0.01f}};
  for (const Pose& k : kPoses) {
    const std::map<uint32_t, float> pose = ClipPose(pStage, k.pszClip, k.fTime);
    ASSERT_TRUE(pose.count(k.uAttribute)) << k.pszClip;
    EXPECT_GE(pose.at(k.uAttribute), k.fLow) << k.pszClip << " at " << k.fTime;
    EXPECT_LE(pose.at(k.uAttribute), k.fHigh) << k.pszClip << " at " << k.fTime;
  }
  ASSERT_TRUE(bundles.meshes.count("DubstepBeam"));
  EXPECT_EQ(bundles.bundleOf.at("DubstepBeam"), "In-Game.bdl");
  XMeshDescriptor* pBeam = bundles.meshes.at("DubstepBeam").Get();
  const MeshLook beam = LookOf(pBeam);
  EXPECT_GE(beam.uShapes, 1u);
  EXPECT_NEAR(beam.afLow[0], 0.0f, 1e-4f);
  EXPECT_NEAR(beam.afHigh[0], 1.0f, 1e-4f);
  EXPECT_LE(beam.afHigh[1], 3.0f + 1e-4f);
  XAnimClipLibrary* pBeamClips = pBeam->FindGraphObject();
  ASSERT_NE(pBeamClips, nullptr);
  ASSERT_EQ(ClipIndex(pBeamClips, "FireBeam"), 0);
  EXPECT_FLOAT_EQ(pBeamClips->GetClipInfo(0)->fLength, 0.25f);
  const auto iWidth = static_cast<uint32_t>(ClipAttribute(pBeamClips, "Beam", "Scale", 1));
  const std::map<uint32_t, float> gone = ClipPose(pBeamClips, "FireBeam", 0.25f);
  ASSERT_TRUE(gone.count(iWidth));
  EXPECT_NEAR(gone.at(iWidth), 0.0f, 1e-3f);
}

// Every mesh the game's scripts name (the equipment's held, flying, beam,
// plane and effect meshes, the vehicles' damage levels, the crates', the
// gravestones' and the themes') is one a bundle holds, but for those built
// at run time. "%d" in a theme's name stands for its layers from 1.
TEST(ContentToolTest, EveryMeshTheScriptsNameIsInABundle) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const std::regex named("\\b(\\w*Mesh\\w*|Resource|FEResource|FrontendBackground|FrontendStage) = \"([^\"]+)\";");
  const std::set<std::string> notNames = {"PayloadMeshLayer", "SecondaryMeshLocator", "SecondaryMeshAnim",
                                          "GadgetMeshLayer"};
  const std::set<std::string> builtAtRunTime = {"NinjaRope", "NinjaRope_002", "NinjaRope_003", "GoatRope"};
  unsigned uNames = 0;
  const std::string strScripts = test_support::SourceDataFolder() + "/Scripts";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(strScripts)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string strText = ReadFile(entry.path().string());
    const std::string strFile = std::filesystem::relative(entry.path(), strScripts).string();
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), named); it != std::sregex_iterator(); ++it) {
      const std::string strKey = (*it)[1], strName = (*it)[2];
      if (notNames.count(strKey) || builtAtRunTime.count(strName)) continue;
      std::string strMesh = strName;
      if (const size_t uAt = strMesh.find("%d"); uAt != std::string::npos) strMesh.replace(uAt, 2, "1");
      ++uNames;
      EXPECT_TRUE(bundles.meshes.count(strMesh)) << strFile << ": " << strKey << " names " << strMesh
                                                 << ", which no bundle holds";
    }
  }
  EXPECT_GE(uNames, 150u);
}

// Each theme names the bundle loaded with it, and that bundle (not another
// that happens to be loaded) holds the hills its "Background" names, its
// front-end backdrop and every piece its land's giblet file throws; no two
// themes' hills or backdrops look alike.
TEST(ContentToolTest, EveryThemesBundleHoldsItsSceneryAndGiblets) {
  const ContentBundles& bundles = ContentBundles::Get();
  ASSERT_TRUE(bundles.bOk);
  const std::string strThemes = ReadFile(test_support::SourceDataFolder() + "/Scripts/Themes.txt");
  const std::regex theme("\n    ([A-Za-z]+) =\n    \\{\n        Type = \"Theme\";");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(strThemes.begin(), strThemes.end(), theme); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  EXPECT_EQ(names, (std::vector<std::string>{"Farm", "Beach", "China", "England"}));
  std::set<std::string> looks;
  for (const std::string& strTheme : names) {
    const size_t uStart = strThemes.find("\n    " + strTheme + " =\n");
    const size_t uEnd = strThemes.find("\n    }\n", uStart);
    const std::string strBlock = strThemes.substr(uStart, uEnd - uStart);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(strBlock, match, std::regex("BundleName = \"bootBundles:/([A-Za-z]+\\.bdl)\";")))
        << strTheme << " names no bundle";
    const std::string strBundle = match[1];
    std::vector<std::string> wanted;
    const std::regex mesh("Mesh = \"([A-Za-z_]+)%d\";");
    for (auto it = std::sregex_iterator(strBlock.begin(), strBlock.end(), mesh); it != std::sregex_iterator(); ++it)
      wanted.push_back(std::string((*it)[1]) + "1");
    ASSERT_EQ(wanted.size(), 1u) << strTheme << " has no hills behind its land";
    ASSERT_TRUE(bundles.meshes.count(wanted[0])) << wanted[0];
    EXPECT_TRUE(looks.insert(LookOf(bundles.meshes.at(wanted[0]).Get()).strBytes).second)
        << strTheme << "'s hills look like another theme's";
    // The front end's backdrop of the theme: hills of its own, in its bundle.
    ASSERT_TRUE(std::regex_search(strBlock, match, std::regex("FrontendBackground = \"([A-Za-z]+)\";")))
        << strTheme << " names no front-end backdrop";
    const std::string strBackdrop = match[1];
    ASSERT_TRUE(bundles.meshes.count(strBackdrop)) << strBackdrop;
    EXPECT_EQ(bundles.bundleOf.at(strBackdrop), strBundle) << strBackdrop;
    EXPECT_TRUE(looks.insert(LookOf(bundles.meshes.at(strBackdrop).Get()).strBytes).second)
        << strBackdrop << " looks like other hills";
    const std::string strGiblets = ReadFile(test_support::SourceDataFolder() + "/Scripts/Giblets/" + strTheme + "Giblets.txt");
    const std::regex piece("MeshName = \"([A-Za-z_]+)\";");
    size_t uPieces = 0;
    for (auto it = std::sregex_iterator(strGiblets.begin(), strGiblets.end(), piece); it != std::sregex_iterator(); ++it)
      wanted.push_back((*it)[1]), ++uPieces;
    EXPECT_EQ(uPieces, 3u) << strTheme;
    for (const std::string& strMesh : wanted) {
      ASSERT_TRUE(bundles.meshes.count(strMesh)) << strTheme << ": no bundle holds " << strMesh;
      EXPECT_EQ(bundles.bundleOf.at(strMesh), strBundle) << strTheme << ": " << strMesh;
      // The hills draw without an outline hull; a giblet has its fill and its hull.
      EXPECT_GE(LookOf(bundles.meshes.at(strMesh).Get()).uShapes, strMesh == wanted[0] ? 1u : 2u) << strMesh;
    }
  }
}

TEST(ContentToolTest, BadFamilyTablesAreRefusedWithTheirFileAndLine) {
  const ContentCreature& c = ContentCreature::Get();
  ASSERT_TRUE(c.bOk);
  const auto table = [](const std::string& strRows) { return "Families =\n{\n    Shell =\n    {\n" + strRows + "    }\n}\n"; };
  const std::string strGood = "        Row = { Mesh = \"A\"; Length = 8; }\n";
  struct Case {
    const char* pszWhat;
    std::string strText;
    const char* pszError;
  };
  const Case cases[] = {
      {"unknown family", "Families =\n{\n    Teapot = { Row = { Mesh = \"A\"; } }\n}\n",
       "F.txt:3: the family \"Teapot\" is unknown"},
      {"unknown parameter", table("        Row = { Mesh = \"A\"; Wings = 3; }\n"), "F.txt:5: the Shell family has no \"Wings\""},
      {"another family's parameter", table("        Row = { Mesh = \"A\"; Barrels = 2; }\n"),
       "F.txt:5: the Shell family has no \"Barrels\""},
      {"below its range", table("        Row = { Mesh = \"A\"; Length = 1; }\n"), "F.txt:5: \"Length\" is 1, outside 3 to 40"},
      {"above its range", table("        Row = { Mesh = \"A\"; Fins = 9; }\n"), "F.txt:5: \"Fins\" is 9, outside 0 to 3"},
      {"not a number", table("        Row = { Mesh = \"A\"; Radius = wide; }\n"), "F.txt:5: \"Radius\" is not a number"},
      {"not finite", table("        Row = { Mesh = \"A\"; Radius = inf; }\n"), "F.txt:5: \"Radius\" is not a number"},
      {"unknown colour", table("        Row = { Mesh = \"A\"; Body = \"Mauve\"; }\n"),
       "F.txt:5: the colour \"Mauve\" is not in the palette"},
      {"mesh named twice", table(strGood + strGood), "F.txt:6: the mesh \"A\" is named twice"},
      {"no mesh", table("        Row = { Length = 8; }\n"), "F.txt:5: the row names no \"Mesh\""},
      {"not a row", table("        Member = { Mesh = \"A\"; }\n"), "F.txt:5: a family holds \"Member\", not \"Row\""},
      {"not a table", "Model =\n{\n}\n", "F.txt:1: the file holds \"Model\", not \"Families\""},
      {"does not parse", "Families = { Shell = { Row = { Mesh = \"A\";\n", "F.txt:0: the text does not parse"},
  };
  for (const Case& k : cases) {
    std::vector<Content::FamilyRow> rows(1);
    std::string strError;
    EXPECT_FALSE(Content::ReadFamilies("F.txt", k.strText, c.style, rows, strError)) << k.pszWhat;
    EXPECT_EQ(strError.rfind(k.pszError, 0), 0u) << k.pszWhat << ": " << strError;
    EXPECT_EQ(rows.size(), 1u) << k.pszWhat << ": the rows were changed";
  }
  std::vector<Content::FamilyRow> rows;
  std::string strError;
  ASSERT_TRUE(Content::ReadFamilies("F.txt", table(strGood + "        Row = { Mesh = \"B\"; Body = \"Team3\"; }\n"),
                                    c.style, rows, strError))
      << strError;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].values[0], 8.0f);
  EXPECT_EQ(rows[1].values[0], 9.0f);  // the family's default length
  EXPECT_EQ(rows[1].body.r, c.style.aTeams[2].r);
}

}  // namespace
