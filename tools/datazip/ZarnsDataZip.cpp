// zarns_datazip <data folder> <final folder>: the final build's data folder,
// the data archive DataPC/data.zip and the loose files the game reads beside
// it (DataZipLayout), made from the build's data folder.
#include <cstdio>
#include <string>

#include "tools/datazip/DataZipLayout.h"
#include "tools/datazip/DataZipWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarns_datazip <data folder> <final folder>\n");
    return 2;
  }
  DataZipWriter writer;
  std::string strError;
  if (!writer.Write(argv[1], argv[2], strError)) {
    std::fprintf(stderr, "zarns_datazip: %s\n", strError.c_str());
    return 1;
  }
  const double kMiB = 1024.0 * 1024.0;
  std::printf("zarns_datazip: %s/%s: %u files, %.2f MiB packed into %.2f MiB; %u loose files beside it, %.2f MiB\n",
              argv[2], DataZipLayout::kArchivePath, writer.GetArchivedCount(), writer.GetArchivedBytes() / kMiB,
              writer.GetArchiveSize() / kMiB, writer.GetLooseCount(), writer.GetLooseBytes() / kMiB);
  return 0;
}
