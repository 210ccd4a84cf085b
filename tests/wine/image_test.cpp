// What runwait.exe is as a file: small, importing KERNEL32.dll alone, and
// carrying a version resource.
#include <string>
#include <vector>

#include "tests/support/check.h"
#include "tests/wine/launch.h"

namespace {

std::vector<std::string> ImportedDlls(const std::string& image) {
  std::vector<std::string> dlls;
  HMODULE m = LoadLibraryExA(RunwaitPath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (!m) return dlls;
  auto base = reinterpret_cast<const unsigned char*>(m);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  for (; desc->Name != 0; ++desc) dlls.push_back(reinterpret_cast<const char*>(base + desc->Name));
  FreeLibrary(m);
  (void)image;
  return dlls;
}

std::string VersionString(const std::string& key) {
  DWORD ignored;
  DWORD size = GetFileVersionInfoSizeA(RunwaitPath().c_str(), &ignored);
  if (size == 0) return "<no version resource>";
  std::vector<char> data(size);
  GetFileVersionInfoA(RunwaitPath().c_str(), 0, size, data.data());
  char* value = nullptr;
  UINT length = 0;
  std::string path = "\\StringFileInfo\\040904B0\\" + key;
  if (!VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
    return "<missing>";
  return std::string(value, length && value[length - 1] == 0 ? length - 1 : length);
}

}  // namespace

TEST(image, imports_kernel32_alone) {
  std::vector<std::string> dlls = ImportedDlls(RunwaitPath());
  CHECK_EQ(dlls.size(), size_t(1));
  if (!dlls.empty()) CHECK_EQ(dlls[0], std::string("KERNEL32.dll"));
}

TEST(image, is_at_most_8_kib) {
  CHECK(!ReadFileText(RunwaitPath()).empty());
  CHECK(ReadFileText(RunwaitPath()).size() <= 8192);
}

TEST(image, carries_its_version) {
  CHECK_EQ(VersionString("ProductName"), std::string("runwait"));
  CHECK_EQ(VersionString("FileVersion"), std::string("1.0.0"));
  CHECK_EQ(VersionString("ProductVersion"), std::string("1.0.0"));
  CHECK(VersionString("FileDescription").find("COMSPEC") != std::string::npos);
}
