/*
 * Declares the fields of the render canvas, the parameter chunk and the scene function, with no
 * other behaviour; a macro, undefined again after its use, spells out the canvas's texture buffer
 * entries.
 */
#include "qeb/xs/XRenderCanvas.h"

#include "qeb/xs/XSClassFamily.h"

// A buffer reference that belongs to the run: never stored, so a loaded
// canvas has none.
#define XRENDERCANVAS_BUFFER(member, name)                                                                \
  XSFieldSpec {                                                                                          \
    name, QEB_FIELD_OFFSET(XRenderCanvas, member), 0x0C, &XCtr::ContainerTypeInfo::c_Instance,           \
        &XSCreateField<XSFCtrDescriptor>, XSRefType("XTextureMap")                                       \
  }

// The two resolve switches default to 1, so a canvas that does not give them has both on.
// FrameBuffer carries the same 0x0C flags as the buffer entries but is a plain 32-bit number, so
// no object is referenced through it, while the four buffers refer to XTextureMap objects. Further
// down, XSceneFunc exposes its function and parameters as raw pointer fields, which hold no
// reference to what they point at.
XS_FIELDS(XRenderCanvas, XS_PRIM(XRenderCanvas, m_Name, "Name", String),
          XRENDERCANVAS_BUFFER(m_pColorBuffer, "ColorBuffer"), XRENDERCANVAS_BUFFER(m_pDepthBuffer, "DepthBuffer"),
          XSWithDefault(XS_BOOL(XRenderCanvas, m_ResolveColour, "ResolveColour"), 1),
          XSWithDefault(XS_BOOL(XRenderCanvas, m_ResolveDepth, "ResolveDepth"), 1),
          XRENDERCANVAS_BUFFER(m_pNormalBuffer, "NormalBuffer"),
          XRENDERCANVAS_BUFFER(m_pEmissiveBuffer, "EmissiveBuffer"),
          XS_BOOL(XRenderCanvas, m_IsDefferedCanvas, "IsDefferedCanvas"),
          XSFieldSpec{"FrameBuffer", QEB_FIELD_OFFSET(XRenderCanvas, m_FrameBuffer), 0x0C,
                      &XBase::Uint32TypeInfo::c_Instance, &XSCreateField<XSFUint32Descriptor>})
XS_DEFINE_CONTAINER(XRenderCanvas, XContainer, kCategoryContainer, 0)

#undef XRENDERCANVAS_BUFFER

XS_NO_FIELDS(XParameterChunk)
XS_DEFINE_CONTAINER(XParameterChunk, XContainer, kCategoryContainer, 0)

XS_FIELDS(XSceneFunc,
          XSFieldSpec{"Function", QEB_FIELD_OFFSET(XSceneFunc, m_pFunction), 0x08, &XBase::PointerTypeInfo::c_Instance,
                      &XSCreateField<XSFPointerDescriptor>},
          XSFieldSpec{"Params", QEB_FIELD_OFFSET(XSceneFunc, m_pParams), 0x08, &XBase::PointerTypeInfo::c_Instance,
                      &XSCreateField<XSFPointerDescriptor>})
XS_DEFINE_CONTAINER(XSceneFunc, XContainer, kCategoryContainer, 0)
