// XExtractGeometryAction walks a scene graph and hands out the triangles of
// its triangle sets: as a vertex stream with per-vertex attributes through
// an IXGeometryInputStream (indexed sets only), or as bare world-space
// triangles through an IXGeometryCallback. Transforms are followed through
// XMatrix cores. One target is set at a time: setting either clears the
// other.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xs/IXGeometryCallback.h"
#include "qeb/xs/IXGeometryInputStream.h"

inline constexpr GUID CLSID_XExtractGeometryAction = {
    0xAB12B7D9, 0x2D8E, 0x43EA, {0x97, 0x6A, 0x20, 0x2B, 0xCA, 0x8F, 0x82, 0x32}};

class XExtractGeometryAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  enum State : int32_t { kStateDeclare = 0, kStateEmission = 1 };

  ~XExtractGeometryAction() override;

  // The matrix starts as the identity.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer*) override { return S_OK; }

  // A non-null callback releases and clears the stream.
  HRESULT SetCallback(IXGeometryCallback* pCallback);
  IXGeometryCallback* GetCallback() const { return m_pCallback; }
  // 0: callback triangles in world space; 1: as stored.
  HRESULT SetRawCoordinates(int32_t iRaw) {
    m_RawCoordinates = iRaw;
    return S_OK;
  }
  int32_t GetRawCoordinates() const { return m_RawCoordinates; }
  // Holds a reference; a non-null stream clears the callback.
  HRESULT SetStream(IXGeometryInputStream* pStream);
  IXGeometryInputStream* GetStream() const { return m_pStream; }

  int32_t GetState() const { return m_eState; }

  // Hands one triangle of a position array to the callback (vertex numbers
  // checked against the array).
  HRESULT EmitTriangle(const float* pPositions, uint32_t uCount, uint32_t i, uint32_t j, uint32_t k);

  IXGeometryCallback* m_pCallback = nullptr;  // not counted
  IXGeometryInputStream* m_pStream = nullptr;  // counted
  int32_t m_RawCoordinates = 0;
  int32_t m_eState = kStateDeclare;
  uint32_t m_nVertex = 0;
  const XMatrix43f* m_pMatrix = &XMatrix43f::c_Identity;
};

void XS_RegisterExtractGeometryMethods();
