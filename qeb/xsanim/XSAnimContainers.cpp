/*
 * Gives each serialisable animation container its class record and the list of fields that object
 * streams read and write. A field list ties a member to its stream name and storage kind, and the
 * definition macro after it builds the static info record and the class object, which points at
 * T_RegisterFields. The list therefore has to come before the definition of the same class, and an
 * enum type before the list that uses it. Reference fields also name the class they expect, which
 * links the records into trees: XAnimClipLibraryData leads to XAnimClip, and that to XAnimChannel.
 */
#include "qeb/xsanim/XSAnimContainers.h"

#include "qeb/xs/XSClassFamily.h"
#include "qeb/xsanim/XSAnimUnit.h"

// As the scene library's container definition, in this library's unit.
#define XSANIM_DEFINE_CONTAINER_OF(T, Base)                                                       \
  static const QebClassInfo s_##T##_Info = {#T, 0, sizeof(T), &CLSID_##T, &g_XSAnimUnit, 0, 0, 0, \
                                            nullptr, nullptr};                                     \
  XContainerClass T::c_class(&s_##T##_Info, &Base::c_class, &XContainerCreate<T>, kCategoryContainer, \
                             &T##_RegisterFields);
// Short form for classes that derive directly from XContainer. XPaperClipLibrary uses the longer
// form because its C++ base is XNode, and the class object chains to Base::c_class, so the base
// given here has to agree with the one in the class declaration. For XAnimChannel the expansion
// needs CLSID_XAnimChannel and XAnimChannel_RegisterFields to exist under exactly those names,
// since both are pasted together from the class name, and the name string in the record comes from
// it too.
#define XSANIM_DEFINE_CONTAINER(T) XSANIM_DEFINE_CONTAINER_OF(T, XContainer)

// The enum macro is given names without numbers, so a name's position is what ties it to its
// value. In the paper axis list further down, kPaperAxis_X stands at index 1 and equals 1 in the
// header, and kPaperAxis_Z at index 2 equals 2. Inserting or reordering names without the same
// change to the enum would break that match. The last argument of an XS_ENUM field repeats the
// member's initialiser from the class.
XS_ENUM_TYPE(s_XSAnimInfinityType, "InfinityType", "kInfinityConstant", "kInfinityLinear", "kInfinityCycle",
             "kInfinityCycleRelative", "kInfinityOscillate", "kInfinityInvalid")

XS_FIELDS(XAnimChannel,
          XS_BOOL(XAnimChannel, m_MustContribute, "MustContribute"),
          XS_BOOL(XAnimChannel, m_IsWeighted, "IsWeighted"),
          XS_BOOL(XAnimChannel, m_IsStatic, "IsStatic"),
          XS_BOOL(XAnimChannel, m_IsLinear, "IsLinear"),
          XS_ENUM(XAnimChannel, m_PreInfinity, "PreInfinity", s_XSAnimInfinityType, kInfinityInvalid),
          XS_ENUM(XAnimChannel, m_PostInfinity, "PostInfinity", s_XSAnimInfinityType, kInfinityInvalid),
          XS_PRIM_ARRAY(XAnimChannel, m_KeyArray, "KeyArray", Float32, 0x09))
XSANIM_DEFINE_CONTAINER(XAnimChannel)

XS_FIELDS(XAnimClip,
          XS_PRIM(XAnimClip, m_Name, "Name", String),
          XS_PRIM(XAnimClip, m_Duration, "Duration", Float32),
          XS_REF_ARRAY(XAnimClip, m_AnimChannels, "AnimChannels", "XAnimChannel"))
XSANIM_DEFINE_CONTAINER(XAnimClip)

XS_FIELDS(XAttributeMap,
          XS_PRIM_ARRAY(XAttributeMap, m_NodePath, "NodePath", String, 0x09),
          XS_PRIM_ARRAY(XAttributeMap, m_Field, "Field", Uint8, 0x09),
          XS_PRIM_ARRAY(XAttributeMap, m_SubEntry, "SubEntry", Uint8, 0x09),
          XS_PRIM_ARRAY(XAttributeMap, m_Flags, "Flags", Uint16, 0x09))
XSANIM_DEFINE_CONTAINER(XAttributeMap)

XS_FIELDS(XAnimClipLibraryData,
          XS_PRIM(XAnimClipLibraryData, m_Name, "Name", String),
          XS_REF(XAnimClipLibraryData, m_AttributeMap, "AttributeMap", "XAttributeMap"),
          XS_REF_ARRAY(XAnimClipLibraryData, m_AnimClips, "AnimClips", "XAnimClip"))
XSANIM_DEFINE_CONTAINER(XAnimClipLibraryData)

XS_FIELDS(XAnimInfo,
          XS_BOOL(XAnimInfo, m_HasAnimatedAlpha, "HasAnimatedAlpha"),
          XS_BOOL(XAnimInfo, m_HasAnimatedColor, "HasAnimatedColor"))
XSANIM_DEFINE_CONTAINER(XAnimInfo)

XS_FIELDS(XExpandedAnimInfo, XS_PRIM(XExpandedAnimInfo, m_Flags, "Flags", Uint32))
XSANIM_DEFINE_CONTAINER(XExpandedAnimInfo)

XS_FIELDS(XPaperNode,
          XS_PRIM(XPaperNode, m_Name, "Name", String),
          XS_PRIM(XPaperNode, m_TextureFrameID, "TextureFrameID", Uint8),
          XS_MATH_ARRAY(XPaperNode, m_Positions, "Positions", Vector3f, 0x09),
          XS_MATH_ARRAY(XPaperNode, m_UVs, "UVs", Coord2f, 0x09))
XSANIM_DEFINE_CONTAINER(XPaperNode)

XS_FIELDS(XPaperClip,
          XS_PRIM(XPaperClip, m_Name, "Name", String),
          XS_PRIM(XPaperClip, m_NumFrames, "NumFrames", Uint16),
          XS_PRIM_ARRAY(XPaperClip, m_ActiveNodeElements, "ActiveNodeElements", Uint16, 0x09),
          XS_PRIM_ARRAY(XPaperClip, m_NodeOffsets, "NodeOffsets", Uint16, 0x09),
          XS_PRIM(XPaperClip, m_FrameNodeSize, "FrameNodeSize", Uint16),
          XS_PRIM_ARRAY(XPaperClip, m_NodeOrder, "NodeOrder", Uint8, 0x09),
          XS_PRIM_ARRAY(XPaperClip, m_FrameData, "FrameData", Int16, 0x09))
XSANIM_DEFINE_CONTAINER(XPaperClip)

XS_ENUM_TYPE(s_XSAnimPaperAxis, "PaperAxis", "kPaperAxis_Invalid", "kPaperAxis_X", "kPaperAxis_Z")
XS_ENUM_TYPE(s_XSAnimPaperStatus, "PaperClipLibraryStatus", "kPaperLib_Invalid", "kPaperLib_NodesComplete",
             "kPaperLib_Complete")

XS_FIELDS(XPaperClipLibrary,
          XS_PRIM(XPaperClipLibrary, m_LibraryName, "Name", String),
          XS_REF(XPaperClipLibrary, m_Shader, "Shader", "XSimpleShader"),
          XS_ENUM(XPaperClipLibrary, m_Axis, "Axis", s_XSAnimPaperAxis, kPaperAxis_Invalid),
          XS_ENUM(XPaperClipLibrary, m_Status, "Status", s_XSAnimPaperStatus, kPaperLib_Invalid),
          XS_PRIM(XPaperClipLibrary, m_NumNodes, "NumNodes", Uint32),
          XS_PRIM(XPaperClipLibrary, m_NumTexFrames, "NumTexFrames", Uint32),
          XS_PRIM(XPaperClipLibrary, m_NumPaperClips, "NumPaperClips", Uint32),
          XS_PRIM(XPaperClipLibrary, m_FrameTimeLength, "FrameTimeLength", Float32),
          XS_MATH_ARRAY(XPaperClipLibrary, m_FrameUVs, "FrameUVs", Coord4f, 0x09),
          XS_REF_ARRAY(XPaperClipLibrary, m_PaperNodes, "PaperNodes", "XPaperNode"),
          XS_REF_ARRAY(XPaperClipLibrary, m_PaperClips, "PaperClips", "XPaperClip"))
XSANIM_DEFINE_CONTAINER_OF(XPaperClipLibrary, XNode)

#undef XSANIM_DEFINE_CONTAINER
#undef XSANIM_DEFINE_CONTAINER_OF
