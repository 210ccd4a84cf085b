// What runwait.exe is as a file: small, importing KERNEL32.dll alone, and
// carrying a version resource and an application manifest.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

// The test program is built for the same machine as the runwait.exe beside
// it, and checks that one.
#ifdef _WIN64
const size_t kBudget = 10240;
const WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
const WORD kMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
#else
const size_t kBudget = 9216;
const WORD kMachine = IMAGE_FILE_MACHINE_I386;
const WORD kMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
#endif

namespace {

std::vector<std::string> ImportedDlls(const std::string& image) {
  std::vector<std::string> dlls;
  HMODULE m = LoadLibraryExA(RunwaitPath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (!m) return dlls;
  auto base = reinterpret_cast<const unsigned char*>(m);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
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

// The manifest resource the loader reads: type RT_MANIFEST, id 1.
std::string ManifestText() {
  HMODULE m = LoadLibraryExA(RunwaitPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!m) return "<not loaded>";
  HRSRC r = FindResourceA(m, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  std::string text = "<no manifest>";
  if (r) {
    const char* data = static_cast<const char*>(LockResource(LoadResource(m, r)));
    text.assign(data, SizeofResource(m, r));
  }
  FreeLibrary(m);
  return text;
}

}  // namespace

TEST(image, imports_kernel32_alone) {
  std::vector<std::string> dlls = ImportedDlls(RunwaitPath());
  EXPECT_EQ(dlls.size(), size_t(1));
  if (!dlls.empty()) EXPECT_EQ(dlls[0], std::string("KERNEL32.dll"));
}

TEST(image, is_within_its_size_budget) {
  EXPECT_TRUE(!ReadFileText(RunwaitPath()).empty());
  EXPECT_TRUE(ReadFileText(RunwaitPath()).size() <= kBudget);
}

// The UTF-8 process code page, no elevation, and every Windows version from
// Vista to 11 known, so that no compatibility shim applies.
TEST(image, carries_its_application_manifest) {
  std::string manifest = ManifestText();
  const char* settings[] = {
      "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8"
      "</activeCodePage>",
      "<requestedExecutionLevel level=\"asInvoker\"/>",
      "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>",  // Vista
      "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",  // 7
      "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",  // 8
      "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",  // 8.1
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",  // 10 and 11
  };
  for (const char* setting : settings) {
    SCOPED_TRACE(setting);
    EXPECT_TRUE(manifest.find(setting) != std::string::npos);
  }
}

TEST(image, carries_its_version) {
  EXPECT_EQ(VersionString("ProductName"), std::string("runwait"));
  EXPECT_EQ(VersionString("FileVersion"), std::string(RUNWAIT_VERSION));
  EXPECT_EQ(VersionString("ProductVersion"), std::string(RUNWAIT_VERSION));
  EXPECT_EQ(VersionString("LegalCopyright"), std::string("Copyright (c) 2026 The runwait authors"));
  EXPECT_TRUE(VersionString("FileDescription").find("COMSPEC") != std::string::npos);
}

// Mandatory ASLR needs the relocations and DYNAMIC_BASE; the time stamp is
// left out so that two builds of one commit are the same bytes.
TEST(image, is_hardened_and_carries_no_time_stamp) {
  std::string image = ReadFileText(RunwaitPath());
  EXPECT_TRUE(image.size() > 0x200);
  if (image.size() <= 0x200) return;
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image.data() + dos->e_lfanew);
  EXPECT_EQ(nt->FileHeader.Machine, kMachine);
  EXPECT_EQ(nt->FileHeader.TimeDateStamp, DWORD(0));
  EXPECT_EQ(nt->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED, 0);
  const IMAGE_OPTIONAL_HEADER& opt = nt->OptionalHeader;
  EXPECT_EQ(opt.Magic, kMagic);
  EXPECT_TRUE(opt.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size > 0);
  const struct {
    const char* name;
    WORD flag;
  } flags[] = {{"DYNAMIC_BASE", IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE},
               {"NX_COMPAT", IMAGE_DLLCHARACTERISTICS_NX_COMPAT},
               {"NO_SEH", IMAGE_DLLCHARACTERISTICS_NO_SEH},
               {"TERMINAL_SERVER_AWARE", IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE},
#ifdef _WIN64
               {"HIGH_ENTROPY_VA", IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA},
#endif
  };
  for (const auto& f : flags) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(opt.DllCharacteristics & f.flag, f.flag);
  }
  EXPECT_EQ(opt.Subsystem, WORD(IMAGE_SUBSYSTEM_WINDOWS_CUI));
}
