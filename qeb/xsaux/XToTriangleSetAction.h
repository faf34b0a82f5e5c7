// XToTriangleSetAction gives every shape whose geometry is a plain triangle
// strip or fan set a triangle list of three vertices per triangle. Strips
// and fans shorter than 3 give no triangle; the source is left unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XGeoSet;
class XVertexDataSet;

inline constexpr GUID CLSID_XToTriangleSetAction = {
    0x715265CB, 0x0474, 0x473D, {0x85, 0xFB, 0xCB, 0x2B, 0x20, 0x89, 0x2F, 0x94}};

// Copies chosen elements of one vertex data set into a new set of its
// class. A set's kind comes from its class: 1 XCoord3fSet, 2 XColor4fSet,
// 3 XColor4ubSet, 4 XNormal3fSet, 5 XTexCoord2fSet, 6 XWeightSet, 0 any
// other (such a set is not copied).
class DataSetIndexer {
 public:
  struct Half {
    XVertexDataSet* pSet = nullptr;  // counted
    uint32_t uElementSize = 0;
    uint32_t uCopySize = 0;
    int32_t iKind = 0;
    int32_t GetType() const { return iKind; }
  };
  DataSetIndexer() = default;
  DataSetIndexer(const DataSetIndexer&) = delete;
  DataSetIndexer& operator=(const DataSetIndexer&) = delete;
  ~DataSetIndexer();

  static int32_t KindOf(const XVertexDataSet* pSet);
  void Assign(XVertexDataSet* pSet);
  // The given set, or a copy of the source when none is given.
  void AssignCopy(XVertexDataSet* pSet = nullptr);
  void Resize(uint32_t uElements);
  void CopyElement(uint32_t nDestIndex, uint32_t nSrcIndex);
  int32_t GetType() const { return m_Source.iKind; }
  XVertexDataSet* GetDestination() const { return m_Dest.pSet; }

 private:
  static void Fill(Half& half, XVertexDataSet* pSet);
  Half m_Source;
  Half m_Dest;
};

class XToTriangleSetAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XToTriangleSetAction() override;

  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }

  // Builds the triangle set of a strip or fan set from its vertex list
  // (three entries a triangle) and makes it the result.
  void Convert(XGeoSet* pSource, uint32_t uTriangles, const std::vector<uint32_t>& indices);
  void ReleaseResult();

  IXUnknown* m_pGraphFilter = nullptr;  // counted
  XGeoSet* m_pResult = nullptr;         // counted
};

void XSAux_RegisterToTriangleSetMethods();
