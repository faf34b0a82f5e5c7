// Builds a mesh resource from a model source (ContentModel.h) drawn in the
// shared style: the bundle tool's "model <resource> <source>" entry.
//
// The mesh's root group (named after the resource) holds one group per
// bone, named after it, whose transform core rests at the bone's offset;
// each bone group holds the shapes of the parts on that bone (one fill, lit
// in three bands from the style's light, and one outline: the same surface
// pushed out along its normals, turned inside out and set back, in the
// style's "Outline" colour) and the locators hung on it. The clip library
// keeps the source's clip order. Everything comes from the source and the
// style alone, in a fixed order: the same source gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "tools/content/ContentModel.h"

namespace Content {

// The style every model is drawn in, below the data folder.
inline constexpr const char* kStylePath = "Content/Style.txt";

// Reads a file below the data folder whole; false when it cannot.
using Reader = std::function<bool(const std::string& strPath, std::string& rText)>;

struct Made {
  QebPtr<XMeshDescriptor> pMesh;
  uint32_t uBones = 0;
  uint32_t uTriangles = 0;  // fill and outline
  uint32_t uVertices = 0;
  uint32_t uClips = 0;
};

// Registers the classes the builder makes (once per process).
void StartClasses();
// The style read, and the text of a source below the data folder; false
// with the file (and line) and reason.
bool ReadStyleAndSource(const std::string& strSource, const Reader& read, Style& rStyle, std::string& rText,
                        std::string& strError);
// The model read from its source and the style; false with the file, line
// and reason.
bool ReadSources(const std::string& strSource, const Reader& read, Style& rStyle, Model& rModel,
                 std::string& strError);
// The mesh of a model that was read.
bool BuildMesh(const std::string& strResource, const std::string& strSource, const Style& style, const Model& model,
               Made& rMade, std::string& strError);
// Both: the mesh of the source.
bool Build(const std::string& strResource, const std::string& strSource, const Reader& read, Made& rMade,
           std::string& strError);

}  // namespace Content
