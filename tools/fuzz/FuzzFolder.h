// The fuzz targets' own temporary folder (one per process) and the first corpus folder named on
// the command line, where a target writes its seeds when the folder is empty.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzsup {

inline std::string Folder(const std::string& Target) {
  const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("cvfuzz-" + Target + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(p);
  return p.string();
}

inline void WriteFile(const std::string& File, const std::string& Bytes) {
  std::ofstream o(File, std::ios::binary | std::ios::trunc);
  o.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// The first argument that is not an option: the corpus folder ("" when none).
inline std::string CorpusDir(int Argc, char** Argv) {
  for (int i = 1; i < Argc; ++i)
    if (Argv[i][0] != '-') return Argv[i];
  return "";
}

// Seed files written into an empty corpus folder.
inline void Seed(int Argc, char** Argv, const std::string& Name, const std::string& Bytes) {
  const std::string dir = CorpusDir(Argc, Argv);
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
  WriteFile(dir + "/" + Name, Bytes);
}

}  // namespace fuzzsup
