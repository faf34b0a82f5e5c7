/*
 * Describes the stored fields of the selector, reference, display-list and render classes and
 * defines each class's container with its base. Each class comes as a pair: a field list tying a
 * stored name to a member, then the definition that follows it. XDetailSwitch is built on XDetail,
 * and the two bin classes on XGroup, so they add only their own fields here. The one method with
 * logic is XExternalReference::SerialiseOut, which hides the resolved target while the base class
 * writes the object.
 */
#include "qeb/xs/XSelector.h"

#include "qeb/xs/XSClassFamily.h"

// The mask has 64 bits, so child positions 0 to 63 have a bit of their own. Where a list below
// gives a default, it repeats the member's initialiser in the header (0x7FFFFFFF for Mask, 1 and 2
// for the bins, kPlatformAll for Platform), so change both together. Enum names stand in value
// order, counted from 0: kPlatformPS3_PC is at position 33, which is 32 for PS3 plus 1 for PC, and
// kPlatformAll is at 64. Inserting or moving a name would break that match.
XS_FIELDS(XSwitch, XS_PRIM(XSwitch, m_ChildMask, "ChildMask", Bitfield64))
XS_DEFINE_CONTAINER(XSwitch, XCore, kCategoryContainer, 0)

XS_FIELDS(XChildSelector, XS_PRIM(XChildSelector, m_SelectedChild, "SelectedChild", Uint32))
XS_DEFINE_CONTAINER(XChildSelector, XCore, kCategoryContainer, 0)

XS_FIELDS(XTraversalMask, XSWithDefault(XS_PRIM(XTraversalMask, m_Mask, "Mask", Uint32), 0x7FFFFFFF))
XS_DEFINE_CONTAINER(XTraversalMask, XCore, kCategoryContainer, 0)

XS_ENUM_TYPE(s_XSelectorDetailMode, "DetailMode", "kDetailModeDynamic", "kDetailModeStatic",
             "kDetailModeForced")

XS_FIELDS(XDetail, XS_PRIM(XDetail, m_Detail, "Detail", Float32),
          XS_ENUM(XDetail, m_DetailMode, "DetailMode", s_XSelectorDetailMode, 0))
XS_DEFINE_CONTAINER(XDetail, XCore, kCategoryContainer, 0)

XS_FIELDS(XDetailSwitch, XS_MATH(XDetailSwitch, m_Center, "Center", Coord3f),
          XS_PRIM_ARRAY(XDetailSwitch, m_Range, "Range", Float32, 0x09))
XS_DEFINE_CONTAINER(XDetailSwitch, XDetail, kCategoryContainer, 0)

XS_FIELDS(XBinSelector, XSWithDefault(XS_PRIM(XBinSelector, m_OpaqueBin, "OpaqueBin", Uint8), 1),
          XSWithDefault(XS_PRIM(XBinSelector, m_TransparentBin, "TransparentBin", Uint8), 2))
XS_DEFINE_CONTAINER(XBinSelector, XGroup, kCategoryContainer, 0)

XS_FIELDS(XBinModifier, XS_PRIM(XBinModifier, m_OpaqueModifier, "OpaqueModifier", Int8),
          XS_PRIM(XBinModifier, m_TransparentModifier, "TransparentModifier", Int8))
XS_DEFINE_CONTAINER(XBinModifier, XGroup, kCategoryContainer, 0)

// The 65 names spell the platform combinations in the data's own pattern.
XS_ENUM_TYPE(s_XSelectorPlatform, "PlatformEnum", "kPlatformNone", "kPlatformPC", "kPlatformPS2",
             "kPlatformPC_PS2", "kPlatformXbox", "kPlatformPC_Xbox", "kPlatformPS2_Xbox",
             "kPlatformPC_PS2_Xbox", "kPlatformPSP", "kPlatformPC_PSP", "kPlatformPSP_PS2",
             "kPlatformPSP_PC_PS2", "kPlatformPSP_Xbox", "kPlatformPSP_PC_Xbox", "kPlatformPSP_PS2_Xbox",
             "kPlatformPSP_PS2_Xbox_PC", "kPlatformXb360", "kPlatformXb360_PC", "kPlatformXb360_PS2",
             "kPlatformXb360_PC_PS2", "kPlatformXb360_XBox", "kPlatformXb360_XBox_PC",
             "kPlatformXb360_XBox_PS2", "kPlatformXb360_XBox_PS2_PC", "kPlatformXb360_PSP",
             "kPlatformXb360_PSP_PC", "kPlatformXb360_PSP_PS2", "kPlatformXb360_PSP_PC_PS2",
             "kPlatformXb360_PSP_XBox", "kPlatformXb360_PSP_XBox_PC", "kPlatformXb360_PSP_XBox_PS2",
             "kPlatformXb360_PSP_XBox_PS2_PC", "kPlatformPS3", "kPlatformPS3_PC", "kPlatformPS3_PS2",
             "kPlatformPS3_PC_PS2", "kPlatformPS3_XBox", "kPlatformPS3_XBox_PC", "kPlatformPS3_XBox_PS2",
             "kPlatformPS3_XBox_PS2_PC", "kPlatformPS3_PSP", "kPlatformPS3_PSP_PC", "kPlatformPS3_PSP_PS2",
             "kPlatformPS3_PSP_PC_PS2", "kPlatformPS3_PSP_XBox", "kPlatformPS3_PSP_XBox_PC",
             "kPlatformPS3_PSP_XBox_PS2", "kPlatformPS3_PSP_XBox_PS2_PC", "kPlatformXb360_PS3",
             "kPlatformXb360_PS3_PC", "kPlatformXb360_PS3_PS2", "kPlatformXb360_PS3_PC_PS2",
             "kPlatformXb360_PS3_XBox", "kPlatformXb360_PS3_XBox_PC", "kPlatformXb360_PS3_XBox_PS2",
             "kPlatformXb360_PS3_XBox_PS2_PC", "kPlatformXb360_PS3_PSP", "kPlatformXb360_PS3_PSP_PC",
             "kPlatformXb360_PS3_PSP_PS2", "kPlatformXb360_PS3_PSP_PC_PS2", "kPlatformXb360_PS3_PSP_XBox",
             "kPlatformXb360_PS3_PSP_XBox_PC", "kPlatformXb360_PS3_PSP_XBox_PS2",
             "kPlatformXb360_PS3_PSP_XBox_PS2_PC", "kPlatformAll")

XS_FIELDS(XPlatformSelector, XS_ENUM(XPlatformSelector, m_Platform, "Platform", s_XSelectorPlatform,
                                     XPlatformSelector::kPlatformAll))
XS_DEFINE_CONTAINER(XPlatformSelector, XInteriorNode, kCategoryContainer, 0)

XS_FIELDS(XContainerSelector, XS_PRIM(XContainerSelector, m_CurrentChoice, "CurrentChoice", Uint32),
          XS_REF_ARRAY(XContainerSelector, m_Choices, "Choices", "XContainer"))
XS_DEFINE_CONTAINER(XContainerSelector, XContainer, kCategoryContainer, 0)

XS_NO_FIELDS(XProxy)
XS_DEFINE_CONTAINER(XProxy, XNode, kCategoryContainer, 0)

XS_FIELDS(XExternalReference, XS_PRIM(XExternalReference, m_ResourceName, "ResourceName", String),
          XS_REF(XExternalReference, m_pResolvedTarget, "ResolvedTarget", "XContainer"))
XS_DEFINE_CONTAINER(XExternalReference, XContainer, kCategoryContainer, 0)

HRESULT XExternalReference::SerialiseOut(IXObjectOutputStream* pStream) {
  // The stored form names the resource only: the target is taken out for
  // the write (the member's reference moves to this local) and put back.
  XContainer* pTarget = m_pResolvedTarget;
  // ResolvedTarget is declared above as an ordinary reference field, so it has to be null before
  // the base class writes. The assignments are plain pointer copies with no AddRef or Release,
  // which leaves the target's count unchanged. Until the pointer is put back, a reader of the
  // member sees null.
  m_pResolvedTarget = nullptr;
  const HRESULT hr = XContainer::SerialiseOut(pStream);
  // The result is held in hr so that this line runs after a failed write as well as a good one. An
  // early return before it would leave the object without its target and lose the reference that
  // the local now carries.
  m_pResolvedTarget = pTarget;
  return hr;
}

// Children is spelled out with the pointer type and pointer descriptor instead of XS_REF_ARRAY,
// because its entries are uncounted. Declaring it as a reference array would contradict the
// ownership stated in the header. Its 0x09 is the same value that the Range and DisplayListStream
// arrays are given.
XS_FIELDS(XDisplayList,
          XSFieldSpec{"Children", QEB_FIELD_OFFSET(XDisplayList, m_Children), 0x09,
                      &XBase::PointerTypeInfo::c_Instance, &XSCreateField<XMFPointerDescriptor>})
XS_DEFINE_CONTAINER(XDisplayList, XContainer, kCategoryContainer, 0)

XS_FIELDS(XUnfilteredDisplayList,
          XS_PRIM_ARRAY(XUnfilteredDisplayList, m_DisplayListStream, "DisplayListStream", Uint32, 0x09))
XS_DEFINE_CONTAINER(XUnfilteredDisplayList, XContainer, kCategoryContainer, 0)

XS_FIELDS(XRenderCopy, XS_REF(XRenderCopy, m_pImage, "Image", "XImage"))
XS_DEFINE_CONTAINER(XRenderCopy, XShape, kCategoryContainer, 0)

XS_NO_FIELDS(XRenderSetTarget)
XS_DEFINE_CONTAINER(XRenderSetTarget, XShape, kCategoryContainer, 0)
