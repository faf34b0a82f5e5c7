#include "tools/content/ContentBuilder.h"

#include <algorithm>
#include <cmath>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XSVertexArrays.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "qeb/xsaux/XMeshBuilder.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"
#include "qeb/xsaux/XToPalettedSkinningAction.h"
#include "tools/content/ContentClips.h"
#include "tools/content/ContentShapes.h"

namespace Content {

namespace {

void AppendChild(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
}

// A group of that name resting at the offset, below the parent.
XGroup* AddGroup(XInteriorNode* pParent, const std::string& strName, const float* pAt, float fScale = 1.0f) {
  XGroup* pGroup = XSNewContainer<XGroup>();
  pGroup->m_Name = strName.c_str();
  XTransform* pMove = XSNewContainer<XTransform>();
  const XVector3f vAt{pAt[0], pAt[1], pAt[2]};
  pMove->SetTranslate(vAt);
  if (fScale != 1.0f) {
    pMove->SetScale(XVector3f{fScale, fScale, fScale});
    pMove->m_Matrix.SetScale(fScale, fScale, fScale);
  }
  pMove->m_Matrix.SetTranslation(vAt.x, vAt.y, vAt.z);
  pGroup->m_pCore = pMove;  // the group keeps the creation reference
  AppendChild(pParent, pGroup);
  pGroup->Release();
  return pGroup;
}

// The brightness band of a normal under the style's light.
float Band(const Style& style, const std::array<float, 3>& n) {
  const float d = n[0] * style.afLight[0] + n[1] * style.afLight[1] + n[2] * style.afLight[2];
  return d < style.fLow ? style.fDark : d < style.fHigh ? style.fMid : style.fLight;
}

// The corners a part's grid gives (before welding), from its segments.
uint64_t PartVertices(const Part& part) {
  const uint64_t n = part.uSegments + 1;
  const uint64_t uRings = std::max<uint64_t>(3, part.uSegments / 2) + 1;
  switch (part.eShape) {
    case Shape::kEllipsoid:
    case Shape::kRoundedBox: return uRings * n;
    case Shape::kCapsule: return (2 * std::max<uint64_t>(2, part.uSegments / 4) + 2) * n;
    case Shape::kLathe: return part.points.size() * n;
    case Shape::kSweep: return (part.points.size() + 2) * n;
    case Shape::kExtrusion: return part.points.size() * 6;
    case Shape::kPlate: return part.points.size() * 3;
  }
  return 0;
}

// Where a bone's parts rest in the model: its scale (a bone resting at
// scale 0, shown by its clips, is placed as at 1) and its position, each
// bone's under its parent's.
struct BindPlace {
  float fScale = 1.0f;
  std::array<float, 3> at{};
};

std::vector<BindPlace> BindPlaces(const Model& model) {
  std::vector<BindPlace> places(model.bones.size());
  for (size_t b = 0; b < model.bones.size(); ++b) {
    const Bone& bone = model.bones[b];
    const BindPlace parent = bone.iParent < 0 ? BindPlace{} : places[static_cast<size_t>(bone.iParent)];
    places[b].fScale = parent.fScale * (bone.fScale != 0.0f ? bone.fScale : 1.0f);
    for (int k = 0; k < 3; ++k) places[b].at[k] = parent.at[k] + bone.afAt[k] * parent.fScale;
  }
  return places;
}

// A corner of the skin: its place in the model at rest and its weights, at
// most two (its bone's and, near the joint, its parent's), summing to 1.
struct SkinCorner {
  Corner c;
  int32_t aiBone[2] = {0, -1};
  float afWeight[2] = {1.0f, 0.0f};
};
using SkinTriangle = std::array<SkinCorner, 3>;

// A part's triangle in the model: each corner placed by its bone's rest and
// weighted, leaning on the parent bone within the part's blend distance.
SkinTriangle Skinned(const Triangle& t, const Part& part, const Model& model, const std::vector<BindPlace>& places) {
  SkinTriangle out;
  const auto b = static_cast<size_t>(part.iBone);
  const int32_t iParent = model.bones[b].iParent;
  for (size_t i = 0; i < 3; ++i) {
    SkinCorner& k = out[i];
    k.c = t[i];
    for (int a = 0; a < 3; ++a) k.c.p[a] = places[b].at[a] + t[i].p[a] * places[b].fScale;
    k.aiBone[0] = part.iBone;
    const float fDistance = std::sqrt(t[i].p[0] * t[i].p[0] + t[i].p[1] * t[i].p[1] + t[i].p[2] * t[i].p[2]);
    if (iParent >= 0 && part.fBlend > 0.0f && fDistance < part.fBlend) {
      k.aiBone[1] = iParent;
      k.afWeight[1] = 0.5f * (1.0f - fDistance / part.fBlend);
      k.afWeight[0] = 1.0f - k.afWeight[1];
    }
  }
  return out;
}

// A skin shape's bounds, as its rest pose stands (the shape's vertices as
// made): the box round them and the sphere about the box's middle that
// holds them all, kept as made (static) rather than worked out again.
void SetRestBounds(XSkinShape* pShape, XGeoSet* pSet, const XSVertexArray& coords) {
  XBoundBox box;
  box.SetEmpty();
  const uint32_t uCount = coords.VertexCount();
  const auto* pCoord = reinterpret_cast<const float*>(coords.Data());
  if (pCoord == nullptr || uCount == 0) return;
  for (uint32_t v = 0; v < uCount; ++v) box.Extend(XVector3f{pCoord[3 * v], pCoord[3 * v + 1], pCoord[3 * v + 2]});
  const XVector3f lo = box.GetMin(), hi = box.GetMax();
  const XVector3f centre{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
  float fFar = 0.0f;
  for (uint32_t v = 0; v < uCount; ++v) {
    const float dx = pCoord[3 * v] - centre.x, dy = pCoord[3 * v + 1] - centre.y, dz = pCoord[3 * v + 2] - centre.z;
    fFar = std::max(fFar, dx * dx + dy * dy + dz * dz);
  }
  // A hair wider than the farthest corner, so rounding keeps it inside.
  pShape->m_Bounds.Set(centre, std::sqrt(fFar) * 1.0001f + 1e-4f);
  pShape->m_BoundBox = box;
  pShape->m_BoundMode = kUpdateModeStatic;
  pSet->m_BoundBox = box;
  pSet->m_BoundMode = kUpdateModeStatic;
}

// The skin's shapes, fill and outline, each through the mesh builder (equal
// corners welded, indexed triangles, every corner weighted over the model's
// bones), then brought to the bone palette form: each shape lists every
// bone, the palette number of a weight being its bone's number.
// A fill triangle in its part's colour and opacity, in its light band (a
// darkening cover is flat: its colour is how much it darkens).
struct FillTriangle {
  SkinTriangle t;
  Colour colour;
  float fAlpha = 1.0f;
  bool bBanded = true;
};

void AddSkinShapes(XSkin* pSkin, const std::string& strName, const std::vector<FillTriangle>& fill,
                   const std::vector<SkinTriangle>& outline, const std::vector<XBone*>& bones, const Style& style,
                   XSimpleShader* pShader, uint32_t& rVertices) {
  const Colour* pOutline = style.Find("Outline");
  const Colour ink = pOutline != nullptr ? *pOutline : Colour{0.0f, 0.0f, 0.0f};
  std::vector<float> weights(bones.size(), 0.0f);
  for (int iPass = 0; iPass < 2; ++iPass) {
    if ((iPass == 0 ? fill.size() : outline.size()) == 0) continue;
    XMeshBuilder* pBuilder =
        static_cast<XMeshBuilder*>(static_cast<IXMeshBuilder*>(XMeshBuilder::c_class.CreateInstance()));
    pBuilder->AddRef();
    pBuilder->ClearOutputOption(1);
    pBuilder->ClearOutputOption(2);
    pBuilder->SetOutputMode(1);
    pBuilder->SetPositionTolerance(0.0001f);
    pBuilder->EnableAttribute(1);
    pBuilder->EnableAttribute(2);
    pBuilder->SetWeightCount(static_cast<uint32_t>(bones.size()));
    auto corner = [&](const SkinCorner& k, const Colour& colour, float f, float fAlpha) {
      std::fill(weights.begin(), weights.end(), 0.0f);
      for (int w = 0; w < 2; ++w)
        if (k.aiBone[w] >= 0) weights[static_cast<size_t>(k.aiBone[w])] += k.afWeight[w];
      pBuilder->SetWeights(weights.data(), static_cast<uint32_t>(weights.size()));
      pBuilder->SetNormal(k.c.n[0], k.c.n[1], k.c.n[2]);
      pBuilder->SetColor(colour.r * f, colour.g * f, colour.b * f, fAlpha);
      pBuilder->AddVertex(k.c.p[0], k.c.p[1], k.c.p[2]);
    };
    if (iPass == 0) {
      for (const FillTriangle& t : fill) {
        pBuilder->BeginPolygon();
        for (const SkinCorner& k : t.t) corner(k, t.colour, t.bBanded ? Band(style, k.c.n) : 1.0f, t.fAlpha);
        pBuilder->EndPolygon();
      }
    } else {
      for (const SkinTriangle& t : outline) {
        pBuilder->BeginPolygon();
        for (const SkinCorner& k : t) corner(k, ink, 1.0f, 1.0f);
        pBuilder->EndPolygon();
      }
    }
    const int32_t iCount = pBuilder->BuildGeometry();
    for (int32_t i = 0; i < iCount; ++i) {
      XGeoSet* pSet = pBuilder->GetGeometry(i, nullptr);
      XSkinShape* pShape = XSNewContainer<XSkinShape>();
      pShape->m_Name = (strName + (iPass == 0 ? "Fill" : "Outline")).c_str();
      XSAuxHold(pShape->m_pGeometry, static_cast<XContainer*>(pSet));
      XSAuxHold(pShape->m_pShader, static_cast<XContainer*>(pShader));
      // The match draws its creatures and their equipment in the scene
      // script's transparent passes: the transparent class (a theme's
      // scenery, drawn in the opaque background pass, the opaque one).
      pShape->m_Flags = (pShape->m_Flags & ~6u) | (pShader->m_Flags & 6u);
      for (XBone* pBone : bones)
        XMFImpl::AppendInterface(pShape, QEB_FIELD_OFFSET(XSkinShape, m_Bones),
                                 static_cast<IXSerializable*>(static_cast<XContainer*>(pBone)));
      auto* pPalette = static_cast<XToPalettedSkinningAction*>(
          static_cast<IXAction*>(XToPalettedSkinningAction::c_class.CreateInstance()));
      pPalette->AddRef();
      pPalette->SetMaxWeights(4);
      pPalette->Apply(pShape);
      pPalette->Release();
      AppendChild(pSkin, pShape);
      pShape->Release();
      XSVertexArray coords;
      if (pSet != nullptr && XSGetVertexArray(pSet->m_pCoordSet, &coords)) {
        rVertices += coords.VertexCount();
        SetRestBounds(pShape, pSet, coords);
      }
    }
    pBuilder->Release();
  }
}

// The skin's skeleton, joint by joint in the model's bone order: its name,
// its parent's number (255 for the root), its rest under that parent, its
// bind pose (the bone's inverse rest in the model) and its rest in the
// model. Tools and other engines read the joints from it; this engine's
// passes move the skin by the bones the groups hold.
XSkeleton* NewSkeleton(const std::string& strResource, const Model& model, const std::vector<XBone*>& bones) {
  XSkeleton* pSkeleton = XSNewContainer<XSkeleton>();
  pSkeleton->m_Name = (strResource + "Skeleton").c_str();
  const auto uJoints = static_cast<uint32_t>(model.bones.size());
  auto* pNames = reinterpret_cast<XString*>(XMFImpl::Resize(&pSkeleton->m_JointNames, uJoints, sizeof(XString), 0));
  auto* pParents = XMFImpl::Resize(&pSkeleton->m_ParentTransforms, uJoints, sizeof(uint8_t), 0);
  auto* pLocal = reinterpret_cast<XMatrix4f*>(XMFImpl::Resize(&pSkeleton->m_JointTransforms, uJoints, sizeof(XMatrix4f), 0));
  auto* pPose = reinterpret_cast<XMatrix4f*>(XMFImpl::Resize(&pSkeleton->m_PoseMatrices, uJoints, sizeof(XMatrix4f), 0));
  auto* pRest = reinterpret_cast<XMatrix4f*>(XMFImpl::Resize(&pSkeleton->m_Transforms, uJoints, sizeof(XMatrix4f), 0));
  if (pNames == nullptr || pParents == nullptr || pLocal == nullptr || pPose == nullptr || pRest == nullptr)
    return pSkeleton;
  const std::vector<BindPlace> places = BindPlaces(model);
  for (uint32_t j = 0; j < uJoints; ++j) {
    const Bone& bone = model.bones[j];
    pNames[j] = bone.strName.c_str();
    pParents[j] = bone.iParent < 0 ? uint8_t{255} : static_cast<uint8_t>(bone.iParent);
    const float fParentScale = bone.iParent < 0 ? 1.0f : places[static_cast<size_t>(bone.iParent)].fScale;
    const float fOwn = places[j].fScale / fParentScale;
    pLocal[j] = XMatrix4f::c_Identity;
    pLocal[j].SetScale(fOwn, fOwn, fOwn);
    pLocal[j].SetTranslation(bone.afAt[0], bone.afAt[1], bone.afAt[2]);
    pPose[j] = bones[j]->m_PoseMatrix;
    pRest[j] = XMatrix4f::c_Identity;
    pRest[j].SetScale(places[j].fScale, places[j].fScale, places[j].fScale);
    pRest[j].SetTranslation(places[j].at[0], places[j].at[1], places[j].at[2]);
  }
  return pSkeleton;
}

// The inverted hull of a triangle: pushed out along its normals by the
// outline width, set back by the outline depth, its winding reversed; its
// corners keep their weights.
SkinTriangle Hull(const SkinTriangle& t, const Style& style) {
  SkinTriangle h = t;
  for (SkinCorner& k : h) {
    for (int a = 0; a < 3; ++a) k.c.p[a] += k.c.n[a] * style.fOutlineWidth;
    k.c.p[2] -= style.fOutlineDepth;
    for (float& f : k.c.n) f = -f;
  }
  std::swap(h[1], h[2]);
  return h;
}

uint8_t FieldIndex(Field eField) {
  const char* pszName = eField == Field::kRotate ? "Rotate" : eField == Field::kTranslate ? "Translate" : "Scale";
  return static_cast<uint8_t>(XTransform::c_class.FindField(pszName)->GetIndex());
}

QebPtr<XAnimClipLibrary> ClipLibrary(const std::string& strResource, const Model& model) {
  if (model.clips.empty()) return {};
  const std::vector<Target> body = BodyTargets(model);
  std::vector<std::vector<ChannelKeys>> sampled;
  std::vector<Target> targets = body;
  for (const Clip& clip : model.clips) {
    sampled.push_back(SampleClip(model, clip, body));
    for (const ChannelKeys& channel : sampled.back())
      if (std::find(targets.begin(), targets.end(), channel.target) == targets.end()) targets.push_back(channel.target);
  }
  QebPtr<XAnimClipLibrary> pLibrary = new XAnimClipLibrary();
  pLibrary->SetName(strResource.c_str());
  // A library needs an attribute for its clips; a model whose clips only
  // time drives its root's rotation about x with no key.
  if (targets.empty()) targets.push_back(Target{0, Field::kRotate, 0});
  pLibrary->SetAttributeCount(static_cast<uint32_t>(targets.size()));
  for (size_t i = 0; i < targets.size(); ++i)
    *pLibrary->GetAttribute(static_cast<uint32_t>(i)) =
        XAnimAttribute{model.bones[static_cast<size_t>(targets[i].iBone)].strName.c_str(),
                       FieldIndex(targets[i].eField), targets[i].uAxis, XAnimInstance::kTarget_GroupCore};
  for (size_t c = 0; c < model.clips.size(); ++c) {
    XAnimChannelArray* pChannels = nullptr;
    pLibrary->AddClip(XAnimClipInfo{model.clips[c].strName.c_str(), model.clips[c].fLength}, &pChannels);
    for (ChannelKeys& channel : sampled[c]) {
      const size_t i = static_cast<size_t>(std::find(targets.begin(), targets.end(), channel.target) - targets.begin());
      (*pChannels)[i].uFlags = XAnimChannelRecord::kMustContribute;
      (*pChannels)[i].keys = std::move(channel.keys);
    }
  }
  pLibrary->OptimiseKeepingClipOrder();
  return pLibrary;
}

}  // namespace

void StartClasses() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    XSAux_RegisterClasses();
    QebResourceRegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}

bool ReadStyleAndSource(const std::string& strSource, const Reader& read, Style& rStyle, std::string& rText,
                        std::string& strError) {
  if (!read(kStylePath, rText)) {
    strError = std::string(kStylePath) + ": cannot be read";
    return false;
  }
  if (!ReadStyle(kStylePath, rText, rStyle, strError)) return false;
  if (!read(strSource, rText)) {
    strError = strSource + ": cannot be read";
    return false;
  }
  return true;
}

bool ReadSources(const std::string& strSource, const Reader& read, Style& rStyle, Model& rModel,
                 std::string& strError) {
  std::string strText;
  return ReadStyleAndSource(strSource, read, rStyle, strText, strError) &&
         ReadModel(strSource, strText, rStyle, rModel, strError);
}

bool BuildMesh(const std::string& strResource, const std::string& strSource, const Style& style, const Model& model,
               Made& rMade, std::string& strError) {
  StartClasses();
  uint64_t uVertices = 0;
  for (const Part& part : model.parts) uVertices += PartVertices(part) * ((part.bFill ? 1 : 0) + (part.bOutline ? 1 : 0));
  if (uVertices > kMaxVertices) {
    strError = strSource + ": the model has " + std::to_string(uVertices) + " vertices, over " +
               std::to_string(kMaxVertices);
    return false;
  }
  if (model.FindBone(strResource) >= 0) {
    strError = strSource + ": a bone is named like the resource " + strResource;
    return false;
  }
  Made made;
  QebPtr<XGroup> pRoot;
  pRoot.Attach(XSNewContainer<XGroup>());
  pRoot->m_Name = strResource.c_str();
  // The shapes' material: the tint material for all of them, or, when some
  // parts are marked tinted, for those parts' fill alone.
  const bool bSomeTinted =
      std::any_of(model.parts.begin(), model.parts.end(), [](const Part& part) { return part.bTinted; });
  auto newShader = [&](const std::string& strName) {
    QebPtr<XSimpleShader> p;
    p.Attach(XSNewContainer<XSimpleShader>());
    p->m_Name = strName.empty() ? "ContentCel" : strName.c_str();
    p->m_Flags = (p->m_Flags & ~6u) | (model.bOpaque ? 0u : 2u);  // the shapes' class
    return p;
  };
  QebPtr<XSimpleShader> pShader = newShader(bSomeTinted ? std::string() : model.strTintMaterial);
  QebPtr<XSimpleShader> pTintShader = bSomeTinted ? newShader(model.strTintMaterial) : pShader;
  // A see-through material: the opaque one's name, with a blend of its own
  // and no depth writes; always of the transparent class.
  auto seeThroughShader = [&](const XSimpleShader* pOpaque, bool bDarken) {
    QebPtr<XSimpleShader> p;
    p.Attach(XSNewContainer<XSimpleShader>());
    p->m_Name = pOpaque->m_Name;
    p->m_Flags = (p->m_Flags & ~6u) | 2u;
    auto* pBlend = XSNewContainer<XBlendModeGL>();
    pBlend->SetSourceFactor(bDarken ? kBlendFactorZero : kBlendFactorSrcAlpha);
    pBlend->SetDestFactor(bDarken ? kBlendFactorOneMinusSrcColor : kBlendFactorOneMinusSrcAlpha);
    auto* pWrite = XSNewContainer<XZBufferWriteEnable>();
    pWrite->SetEnable(false);
    for (XContainer* pState : {static_cast<XContainer*>(pBlend), static_cast<XContainer*>(pWrite)}) {
      XMFImpl::AppendInterface(p.Get(), QEB_FIELD_OFFSET(XSimpleShader, m_Attributes),
                               static_cast<IXSerializable*>(pState));
      pState->Release();
    }
    return p;
  };
  std::vector<XGroup*> bones;  // not counted: the graph holds them
  for (const Bone& bone : model.bones)
    bones.push_back(AddGroup(bone.iParent < 0 ? pRoot.Get() : bones[static_cast<size_t>(bone.iParent)], bone.strName,
                             bone.afAt, bone.fScale));
  // Each bone group holds a bone that takes the skin from its rest in the
  // model to the group's place: the inverse of that rest.
  const std::vector<BindPlace> places = BindPlaces(model);
  std::vector<XBone*> skinBones;  // not counted: the graph holds them
  for (size_t b = 0; b < model.bones.size(); ++b) {
    XBone* pBone = XSNewContainer<XBone>();
    const float fInverse = 1.0f / places[b].fScale;
    pBone->m_PoseMatrix.SetScale(fInverse, fInverse, fInverse);
    pBone->m_PoseMatrix.SetTranslation(-places[b].at[0] * fInverse, -places[b].at[1] * fInverse,
                                       -places[b].at[2] * fInverse);
    AppendChild(bones[b], pBone);
    pBone->Release();
    skinBones.push_back(pBone);
  }
  std::vector<FillTriangle> fill, tinted;
  // The see-through fills, blended over (0) or darkening (1), in the
  // model's material (0) or its parts' tint material (1).
  std::vector<FillTriangle> seeThrough[2][2];
  std::vector<SkinTriangle> outline;
  for (const Part& part : model.parts) {
    std::vector<Triangle> triangles;
    MakeShape(part, triangles);
    const bool bSeeThrough = part.bDarken || part.fAlpha < 1.0f;
    for (const Triangle& t : triangles) {
      const SkinTriangle k = Skinned(t, part, model, places);
      if (part.bFill && bSeeThrough)
        seeThrough[part.bDarken ? 1 : 0][part.bTinted ? 1 : 0].push_back(FillTriangle{k, part.colour, part.fAlpha, !part.bDarken});
      else if (part.bFill)
        (part.bTinted ? tinted : fill).push_back(FillTriangle{k, part.colour, 1.0f});
      if (part.bOutline) outline.push_back(Hull(k, style));
    }
  }
  made.uTriangles = static_cast<uint32_t>(fill.size() + tinted.size() + outline.size());
  for (const auto& kind : seeThrough)
    for (const auto& group : kind) made.uTriangles += static_cast<uint32_t>(group.size());
  XSkin* pSkin = XSNewContainer<XSkin>();
  AppendChild(pRoot.Get(), pSkin);
  pSkin->Release();
  XSkeleton* pSkeleton = NewSkeleton(strResource, model, skinBones);
  XSAuxHold(pSkin->m_Skeleton, static_cast<XNode*>(pSkeleton));
  pSkeleton->Release();
  AddSkinShapes(pSkin, strResource, fill, outline, skinBones, style, pShader.Get(), made.uVertices);
  AddSkinShapes(pSkin, strResource + "Tinted", tinted, {}, skinBones, style, pTintShader.Get(), made.uVertices);
  // The see-through shapes after the opaque ones, so that what they show
  // through to is drawn before them.
  for (int iDarken = 0; iDarken < 2; ++iDarken)
    for (int iTinted = 0; iTinted < 2; ++iTinted) {
      const std::vector<FillTriangle>& group = seeThrough[iDarken][iTinted];
      if (group.empty()) continue;
      QebPtr<XSimpleShader> pSee = seeThroughShader(iTinted ? pTintShader.Get() : pShader.Get(), iDarken != 0);
      AddSkinShapes(pSkin, strResource + (iTinted ? "Tinted" : "") + (iDarken ? "Darken" : "SeeThrough"), group, {},
                    skinBones, style, pSee.Get(), made.uVertices);
    }
  std::vector<XGroup*> locators;
  for (const Locator& locator : model.locators)
    locators.push_back(AddGroup(locator.iUnder >= 0 ? locators[static_cast<size_t>(locator.iUnder)]
                                                    : bones[static_cast<size_t>(locator.iBone)],
                                locator.strName, locator.afAt));
  QebPtr<XGraphSet> pGraph = new XGraphSet();
  pGraph->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot.Get())),
                   strResource.c_str());
  if (QebPtr<XAnimClipLibrary> pClips = ClipLibrary(strResource, model))
    pGraph->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), strResource.c_str());
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId(strResource.c_str());
  pMesh->SetGraphSet(pGraph);
  pMesh->CopyFrom(pMesh);  // resolves the root node from its own graph set
  made.pMesh = pMesh;
  made.uBones = static_cast<uint32_t>(model.bones.size());
  made.uClips = static_cast<uint32_t>(model.clips.size());
  rMade = std::move(made);
  return true;
}

bool Build(const std::string& strResource, const std::string& strSource, const Reader& read, Made& rMade,
           std::string& strError) {
  Style style;
  Model model;
  return ReadSources(strSource, read, style, model, strError) &&
         BuildMesh(strResource, strSource, style, model, rMade, strError);
}

}  // namespace Content
