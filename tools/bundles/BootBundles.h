// The game's boot bundles, built from their manifests (data/Bundles/*.txt):
// the bundle string tables (bundle, scene and callback names the bundle data
// refers to by index), the bundles of graphical resource descriptors and the
// shader program library. zarns_bundles writes them into the build's data
// folder; tests build them from the same manifests. For dynamic loading it
// also writes the bundler project and the bundles' LiveLoad tree.
//
// A manifest is named after the file it makes plus ".txt"
// ("WorldSystem.bdl.txt" makes "WorldSystem.bdl"). It holds one entry a line,
// words separated by blanks; "#" starts a comment. Its entries say what it
// makes, and may not be mixed:
//   string tables: "bundle <name>", "scene <name>", "callback <name>",
//                  "customdata <text>"
//   a bundle:      "custom <resource> <callback> [<instance callback>]" (a
//                  custom resource whose callback builds its object when the
//                  bundle completes, and whose second callback, when named,
//                  builds each instance),
//                  "instance <resource> <callback>" (a custom resource
//                  whose callback builds each instance as it is made, below
//                  the instance's root group), "null <resource>",
//                  "mesh <resource>" (a root group),
//                  "clip <mesh> <clip> <seconds>" (a clip of a mesh named
//                  above: its name and length, no curves),
//                  "locator <mesh> <locator> <x> <y> <z> [<parent>]" (a
//                  named group of a mesh named above, moved by the offset
//                  from the mesh's root or from a locator of that mesh
//                  named above: where equipment, effects and hats attach),
//                  "spriteset <resource> [<picture>]" (one cell over the
//                  whole of a 2 x 2 opaque white texture, to be tinted, or
//                  over a PNG picture below the data folder, decoded here),
//                  "rtg <mesh> <file> [<option>...]" (a mesh whose root
//                  group holds the graph the RTG reader builds from a file
//                  below the data folder; its node and triangle counts are
//                  logged). Options work on the graph in the order given,
//                  each once:
//                    "flatten" (the hierarchy dissolved and the transforms
//                    baked), "quantise <target>" (16-bit vertex data for
//                    target 3, 4, 5, 9 or 10), "interleave" (one record per
//                    vertex),
//                    "compress [<quality 1-4>]" (true-colour textures, read
//                    from the data folder's "Textures", become DXT1 or DXT5
//                    with mip levels; each is logged before and after),
//                    "levels <file>" (the "compress" after it builds the
//                    image named like <file> = "<stem>_1.<ext>" from the
//                    level files "<stem>_1.<ext>", "<stem>_2.<ext>" ...),
//                    "shaders <library>" (platform shaders naming a shader
//                    of the library, an object file, become copies of it),
//                  "model <resource> <source>" (a mesh the content tool
//                  builds from a model source below the data folder, in
//                  the shared style: its bones, shapes, locators and clips;
//                  its counts are logged),
//                  "families <table>" (a mesh for every row of a family
//                  table below the data folder, each named by its row and
//                  made by the content tool's generator of its family),
//                  "paper <mesh>" (the mesh named above becomes flip-book
//                  animation: its pieces paper nodes on one texture page,
//                  its clips baked into paper clips at 30 frames a second)
//   a library:     "vertex <program> <source>", "fragment <program> <source>"
//                  (GLSL sources, paths below the data folder)
// A bundle's callbacks must be named by the string tables' manifest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IXSerializable;

namespace BootBundles {

struct File {
  std::string strName;  // below DataPC/Bundles
  std::vector<uint8_t> bytes;
};

struct Manifest {
  std::string strName;  // the file it makes
  std::string strText;
};

// Reads a file below the data folder (a shader source, a picture) whole;
// false when it cannot.
using SourceReader = std::function<bool(const std::string& strPath, std::string& rText)>;

// The manifests folder below the data folder.
inline constexpr const char* kManifestFolder = "Bundles";
// The file the string tables' manifest makes.
inline constexpr const char* kStringTablesFile = "BundleStrings.qeb";

// Where the build's progress lines go ("<mesh>: <n> nodes, <t> triangles");
// nowhere until one is set.
using LogSink = std::function<void(const std::string& strLine)>;
void SetLog(LogSink sink);

// Registers the classes the files hold (once per process).
void StartClasses();
// An object file's bytes: the root written by the binary object writer
// (empty when it cannot be written).
std::vector<uint8_t> WriteObjectFile(IXSerializable* pRoot);
// The callback names of a string tables' manifest, in table order; false
// with the reason when the text is not such a manifest.
bool ReadCallbackNames(const std::string& strText, std::vector<std::string>& names, std::string& strError);
// Builds one file per manifest, in the manifests' order. False with the
// manifest, line and reason of the first fault. With strOnly, the file of
// that name alone, with the same bytes: the string tables and the shader
// libraries its entries may read are built for it, no other file.
// pLibrariesRead, when given, receives the shader libraries the entries
// read (by file name).
bool Build(const std::vector<Manifest>& manifests, const SourceReader& read, std::vector<File>& files,
           std::string& strError, const std::string& strOnly = {},
           std::vector<std::string>* pLibrariesRead = nullptr);
// The manifests of <data folder>/Bundles, sorted by name, and the files
// they make (shader sources read below the data folder); with strOnly, that
// file alone (as Build). pRead, when given, receives every file below the
// data folder the build read (relative, '/'-separated, each once): the
// manifests it used and their sources.
bool BuildFolder(const std::string& strDataFolder, std::vector<File>& files, std::string& strError,
                 const std::string& strOnly = {}, std::vector<std::string>* pRead = nullptr);
// Seeds of the bundle fuzz target, made with the boot files given: each file
// is a choice byte (1: string tables, 0: bundle) and the bytes; the boot
// bundles, a custom bundle, a null bundle, a bundle of a mesh, a bitmap, a
// sprite set and a text, and one whose items are of the wrong type or class.
std::vector<File> BuildFuzzSeeds(const std::vector<File>& boot);

// The bundler project that dynamic loading reads, at the data root.
inline constexpr const char* kProjectFile = "BundlerProjectDozeherd.xbd";
// The project and the LiveLoad tree of the boot files given: one project
// node per entry of every bundle the string tables name (meshes, bitmaps
// and texts by their kinds, other kinds as custom entries), each active for
// the one SKU "FullGamePC", and one file per entry,
// "LiveLoad/<bundle>/<entry>_<object file>", holding that entry's
// descriptor alone. The project's root is strBundleRoot, the host folder
// the files go below ("bundles:" to the game). False with the reason.
bool BuildLive(const std::vector<File>& boot, const std::string& strBundleRoot, std::vector<File>& files,
               File& project, std::string& strError);

}  // namespace BootBundles
