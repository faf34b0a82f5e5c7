// The animation library's serialisable data containers: the curve family as
// the content tool exports it (XAnimClipLibraryData, XAttributeMap,
// XAnimClip, XAnimChannel), the animation summaries a mesh resource keeps
// (XAnimInfo, XExpandedAnimInfo) and the flip-book nodes and clips
// (XPaperNode, XPaperClip). The engine's object streams store them
// field by field; the game plays curves from XAnimClipLibrary instead.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

class QebArray;

// One animation curve. KeyArray holds six floats per key in the run-time
// key order: time, value, in-tangent x, in-tangent y, out-tangent x,
// out-tangent y.
class XAnimChannel : public XContainer {
  XCTR_DECLARE_CONTAINER(XAnimChannel)
 public:
  uint8_t m_MustContribute = 0;
  uint8_t m_IsWeighted = 0;
  uint8_t m_IsStatic = 0;
  uint8_t m_IsLinear = 0;
  int32_t m_PreInfinity = kInfinityInvalid;
  int32_t m_PostInfinity = kInfinityInvalid;
  QebArray* m_KeyArray = nullptr;
};

class XAnimClip : public XContainer {
  XCTR_DECLARE_CONTAINER(XAnimClip)
 public:
  XString m_Name;
  float m_Duration = 0.0f;
  QebArray* m_AnimChannels = nullptr;
};

// Parallel arrays: entry i of each describes animated attribute i.
class XAttributeMap : public XContainer {
  XCTR_DECLARE_CONTAINER(XAttributeMap)
 public:
  QebArray* m_NodePath = nullptr;
  QebArray* m_Field = nullptr;
  QebArray* m_SubEntry = nullptr;
  QebArray* m_Flags = nullptr;
};

class XAnimClipLibraryData : public XContainer {
  XCTR_DECLARE_CONTAINER(XAnimClipLibraryData)
 public:
  XString m_Name;
  XContainer* m_AttributeMap = nullptr;
  QebArray* m_AnimClips = nullptr;
};

// The older summary: alpha and colour only.
class XAnimInfo : public XContainer {
  XCTR_DECLARE_CONTAINER(XAnimInfo)
 public:
  uint8_t m_HasAnimatedAlpha = 0;
  uint8_t m_HasAnimatedColor = 0;
};

enum AnimInfoFlags : int32_t {
  kAI_PAD0 = 0,
  kAIHasAnimatedColor = 1,
  kAIHasAnimatedAlpha = 2,
  kAI_PAD3 = 3,
  kAIHasAnimatedPlacement = 4,
};

class XExpandedAnimInfo : public XContainer {
  XCTR_DECLARE_CONTAINER(XExpandedAnimInfo)
 public:
  uint32_t m_Flags = 0;  // AnimInfoFlags values used as bits

  bool HasAnimatedColor() const { return (m_Flags & kAIHasAnimatedColor) != 0; }
  bool HasAnimatedAlpha() const { return (m_Flags & kAIHasAnimatedAlpha) != 0; }
  bool HasAnimatedPlacement() const { return (m_Flags & kAIHasAnimatedPlacement) != 0; }
};

class XPaperNode : public XContainer {
  XCTR_DECLARE_CONTAINER(XPaperNode)
 public:
  XString m_Name;
  uint8_t m_TextureFrameID = 0;
  QebArray* m_Positions = nullptr;
  QebArray* m_UVs = nullptr;
};

class XPaperClip : public XContainer {
  XCTR_DECLARE_CONTAINER(XPaperClip)
 public:
  XString m_Name;
  uint16_t m_NumFrames = 0;
  QebArray* m_ActiveNodeElements = nullptr;
  QebArray* m_NodeOffsets = nullptr;
  uint16_t m_FrameNodeSize = 0;
  QebArray* m_NodeOrder = nullptr;
  QebArray* m_FrameData = nullptr;
};

enum PaperAxis : int32_t {
  kPaperAxis_Invalid = 0,
  kPaperAxis_X = 1,
  kPaperAxis_Z = 2,
};

// How far a flip-book library has been built: nodes only, or clips too.
enum PaperClipLibraryStatus : int32_t {
  kPaperLib_Invalid = 0,
  kPaperLib_NodesComplete = 1,
  kPaperLib_Complete = 2,
};

// The graph-set type under which a mesh's graph set holds its flip-book
// library.
inline constexpr GUID GUID_MeshPaperClipLibrary = {
    0x598307F6, 0x0657, 0x4054, {0x95, 0xD5, 0x0E, 0x18, 0x7D, 0xB1, 0xBA, 0x94}};

// A flip-book model: texture frames, shader, paper nodes and baked clips.
// A scene-graph node, so GetName answers the node's name, not the
// library's own Name field.
class XPaperClipLibrary : public XNode {
  XCTR_DECLARE_CONTAINER(XPaperClipLibrary)
 public:
  XString m_LibraryName;
  XContainer* m_Shader = nullptr;  // XSimpleShader
  int32_t m_Axis = kPaperAxis_Invalid;
  int32_t m_Status = kPaperLib_Invalid;
  uint32_t m_NumNodes = 0;
  uint32_t m_NumTexFrames = 0;
  uint32_t m_NumPaperClips = 0;
  float m_FrameTimeLength = 0.0f;
  QebArray* m_FrameUVs = nullptr;  // per frame: u offset, v offset, u scale, v scale
  QebArray* m_PaperNodes = nullptr;
  QebArray* m_PaperClips = nullptr;
};
