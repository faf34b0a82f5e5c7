// A model source (or a style, a family table, or the texture table) is text from data/: any
// text must be refused with its file and line or built within the tool's
// bounds (bones, segments, vertices, clip lengths, picture sizes), never
// read past or grown without end.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/ContentFuzzStyle.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentMeshes.h"
#include "tools/content/ContentTextures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  std::string strError;
  Content::Style style;
  Content::ReadStyle("Fuzz.txt", strText, style, strError);
  Content::Model model;
  if (Content::ReadModel("Fuzz.txt", strText, ContentFuzzStyle(), model, strError)) {
    Content::Made made;
    Content::BuildMesh("Fuzz", "Fuzz.txt", ContentFuzzStyle(), model, made, strError);
  }
  std::vector<Content::FamilyRow> rows;
  if (Content::ReadFamilies("Fuzz.txt", strText, ContentFuzzStyle(), rows, strError))
    for (const Content::FamilyRow& row : rows) {
      Content::Made made;
      Content::BuildMesh(row.strMesh, "Fuzz.txt", ContentFuzzStyle(), Content::FamilyModel(row, ContentFuzzStyle()), made,
                         strError);
    }
  std::vector<Content::TextureEntry> textures;
  if (Content::ReadTextures("Fuzz.txt", strText, ContentFuzzStyle(), textures, strError))
    for (const Content::TextureEntry& entry : textures)
      if (entry.iWidth * entry.iHeight <= 64 * 64) Content::PaintTexture(ContentFuzzStyle(), entry);
  return 0;
}
