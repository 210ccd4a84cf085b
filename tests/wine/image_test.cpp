// What runwait.exe is as a file: small, importing KERNEL32.dll alone, and
// carrying a version resource and an application manifest.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/wine/launch.h"

// The test program is built for the same machine as the runwait.exe beside
// it, and checks that one. arm64 comes first: clang defines _WIN64 for it
// too. No Windows before 10 runs arm64 programs; their headers name 6.2.
#if defined(_M_ARM64) || defined(__aarch64__)
#define RUNWAIT_TEST_ARM64 1
const WORD kMachine = IMAGE_FILE_MACHINE_ARM64;
const WORD kMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
const char kManifestArch[] = "arm64";
const WORD kOldestWindows[] = {6, 2};
#elif defined(_WIN64)
#define RUNWAIT_TEST_X64 1
const WORD kMachine = IMAGE_FILE_MACHINE_AMD64;
const WORD kMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
const char kManifestArch[] = "amd64";
const WORD kOldestWindows[] = {6, 0};
#else
const WORD kMachine = IMAGE_FILE_MACHINE_I386;
const WORD kMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
const char kManifestArch[] = "x86";
const WORD kOldestWindows[] = {6, 0};
#endif

namespace {

std::vector<std::string> ImportedDlls(const std::string& image) {
  std::vector<std::string> dlls;
  HMODULE m = LoadLibraryExA(image.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (!m) return dlls;
  auto base = reinterpret_cast<const unsigned char*>(m);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  for (; desc->Name != 0; ++desc) dlls.push_back(reinterpret_cast<const char*>(base + desc->Name));
  FreeLibrary(m);
  return dlls;
}

// Whether a DLL is the system's own: an API set (api-ms-win-crt-*, which
// the UCRT's programs import, and which Windows may resolve with no file),
// or one in its system folder, which the loader finds with no PATH at all.
bool SystemDll(const std::string& name) {
  if (_strnicmp(name.c_str(), "api-ms-win-", 11) == 0 || _strnicmp(name.c_str(), "ext-ms-", 7) == 0)
    return true;
  char folder[MAX_PATH];
  UINT n = GetSystemDirectoryA(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return false;
  return GetFileAttributesA((std::string(folder) + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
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

// The release's version, such as "1.5.0", as its numbers.
std::vector<WORD> ReleaseNumbers() {
  std::vector<WORD> numbers;
  std::string version = RUNWAIT_VERSION;
  for (size_t at = 0; at <= version.size();) {
    size_t dot = version.find('.', at);
    if (dot == std::string::npos) dot = version.size();
    numbers.push_back(WORD(std::stoi(version.substr(at, dot - at))));
    at = dot + 1;
  }
  return numbers;
}

VS_FIXEDFILEINFO FixedVersion() {
  VS_FIXEDFILEINFO none = {};
  DWORD ignored;
  DWORD size = GetFileVersionInfoSizeA(RunwaitPath().c_str(), &ignored);
  if (size == 0) return none;
  std::vector<char> data(size);
  GetFileVersionInfoA(RunwaitPath().c_str(), 0, size, data.data());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof *fixed)
    return none;
  return *fixed;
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

// The helpers that the cases start, some with an environment block of their
// own that has no PATH, find every DLL they import without one: the
// system's alone, never the toolchain's C++ runtime, beside them or not.
TEST(image, helpers_import_system_dlls_alone) {
  for (const char* helper : {"probe.exe", "screen.exe", "with_comspec.exe"}) {
    SCOPED_TRACE(helper);
    const std::string path = BuildDir() + "\\" + helper;
    std::vector<std::string> dlls = ImportedDlls(path);
    EXPECT_FALSE(dlls.empty()) << "no imports read from " << path;
    for (const std::string& dll : dlls) EXPECT_TRUE(SystemDll(dll)) << dll << " is no system DLL";
  }
}

// The test programs find the toolchain's DLLs, where they take any, through
// PATH alone, as the Windows jobs' programs find MSYS2's: none stands beside
// them, where it would be found without PATH and hide a program that cannot
// find its own.
TEST(image, no_dll_beside_the_programs) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((BuildDir() + "\\*.dll").c_str(), &found);
  std::string dlls;
  if (search != INVALID_HANDLE_VALUE) {
    do dlls += std::string(" ") + found.cFileName;
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  EXPECT_EQ(dlls, std::string()) << "beside the programs in " << BuildDir();
}

// The budget (cmake/windows.cmake) holds the program as the release makes
// it, on Linux with Debian's cross compilers: a native build's compilers
// are newer and other, and that build prints its size beside the budget
// instead of testing it.
#ifdef RUNWAIT_SIZE_BUDGET
TEST(image, is_within_its_size_budget) {
  EXPECT_TRUE(!ReadFileText(RunwaitPath()).empty());
  EXPECT_LE(ReadFileText(RunwaitPath()).size(), size_t(RUNWAIT_SIZE_BUDGET));
}
#endif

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

// The assembly's identity comes first inside it: the program's name, its
// file version in four parts and its processor.
TEST(image, names_itself_first_in_its_manifest) {
  std::string manifest = ManifestText();
  size_t assembly = manifest.find("<assembly ");
  ASSERT_NE(assembly, std::string::npos) << manifest;
  size_t first = manifest.find('>', assembly) + 1;
  std::string identity = std::string("<assemblyIdentity type=\"win32\" name=\"runwait\" version=\"") +
                         RUNWAIT_VERSION + ".0\" processorArchitecture=\"" + kManifestArch + "\"/>";
  EXPECT_EQ(manifest.substr(first, identity.size()), identity);
}

// Both packages hold the program under the one name, runwait.exe.
TEST(image, carries_its_version) {
  EXPECT_EQ(VersionString("ProductName"), std::string("runwait"));
  EXPECT_EQ(VersionString("CompanyName"), std::string("The runwait authors"));
  EXPECT_EQ(VersionString("InternalName"), std::string("runwait"));
  EXPECT_EQ(VersionString("OriginalFilename"), std::string("runwait.exe"));
  EXPECT_EQ(VersionString("FileVersion"), std::string(RUNWAIT_VERSION));
  EXPECT_EQ(VersionString("ProductVersion"), std::string(RUNWAIT_VERSION));
  EXPECT_EQ(VersionString("LegalCopyright"), std::string("Copyright (c) 2026 The runwait authors"));
  EXPECT_TRUE(VersionString("FileDescription").find("COMSPEC") != std::string::npos);
  VS_FIXEDFILEINFO fixed = FixedVersion();
  EXPECT_EQ(fixed.dwSignature, DWORD(0xFEEF04BD));
  EXPECT_EQ(fixed.dwFileFlagsMask, DWORD(VS_FFI_FILEFLAGSMASK));
  EXPECT_EQ(fixed.dwFileFlags, DWORD(0));
  // The numbers Windows compares (an installer deciding whether a file is
  // newer) are the release's too, the fourth part 0.
  std::vector<WORD> release = ReleaseNumbers();
  ASSERT_EQ(release.size(), size_t(3));
  const DWORD high = MAKELONG(release[1], release[0]), low = MAKELONG(0, release[2]);
  EXPECT_EQ(fixed.dwFileVersionMS, high);
  EXPECT_EQ(fixed.dwFileVersionLS, low);
  EXPECT_EQ(fixed.dwProductVersionMS, high);
  EXPECT_EQ(fixed.dwProductVersionLS, low);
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
#ifndef RUNWAIT_TEST_ARM64  // lld marks no arm64 image NO_SEH
               {"NO_SEH", IMAGE_DLLCHARACTERISTICS_NO_SEH},
#endif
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
  // The release's major.minor.
  std::vector<WORD> release = ReleaseNumbers();
  EXPECT_EQ(opt.MajorImageVersion, release[0]);
  EXPECT_EQ(opt.MinorImageVersion, release[1]);
  // The oldest system runwait is made for on this machine.
  EXPECT_EQ(opt.MajorOperatingSystemVersion, kOldestWindows[0]);
  EXPECT_EQ(opt.MinorOperatingSystemVersion, kOldestWindows[1]);
  EXPECT_EQ(opt.MajorSubsystemVersion, kOldestWindows[0]);
  EXPECT_EQ(opt.MinorSubsystemVersion, kOldestWindows[1]);
}

#ifdef RUNWAIT_TEST_X64
namespace {

struct Image {
  std::string bytes;
  const IMAGE_NT_HEADERS* nt = nullptr;
  const IMAGE_SECTION_HEADER* Section(DWORD rva) const {
    const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s)
      if (rva >= s->VirtualAddress && rva < s->VirtualAddress + s->Misc.VirtualSize) return s;
    return nullptr;
  }
  // The file's bytes at an address of the loaded image, or null.
  const unsigned char* At(DWORD rva) const {
    const IMAGE_SECTION_HEADER* s = Section(rva);
    if (s == nullptr || rva - s->VirtualAddress >= s->SizeOfRawData) return nullptr;
    return reinterpret_cast<const unsigned char*>(bytes.data()) + s->PointerToRawData +
           (rva - s->VirtualAddress);
  }
};

bool IsPadding(unsigned char b) { return b == 0x90 || b == 0xCC || b == 0x00; }

}  // namespace

// Unwind data for all the code: entries inside .text, in order, none
// overlapping, each with its unwind information, the entry point in one of
// them, and nothing but padding between them, so that every function has
// its entry.
TEST(image, carries_unwind_data_for_every_function) {
  Image image;
  image.bytes = ReadFileText(RunwaitPath());
  ASSERT_GT(image.bytes.size(), size_t(0x200));
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.bytes.data());
  image.nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image.bytes.data() + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir =
      image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXCEPTION];
  ASSERT_GT(dir.Size, DWORD(0));
  auto entries = reinterpret_cast<const IMAGE_RUNTIME_FUNCTION_ENTRY*>(image.At(dir.VirtualAddress));
  ASSERT_NE(entries, nullptr);
  size_t count = dir.Size / sizeof *entries;
  const DWORD entry = image.nt->OptionalHeader.AddressOfEntryPoint;
  const IMAGE_SECTION_HEADER* text = image.Section(entry);
  ASSERT_NE(text, nullptr);
  const DWORD textEnd = text->VirtualAddress + text->Misc.VirtualSize;
  bool entryCovered = false;
  DWORD covered = text->VirtualAddress;  // everything below is accounted for
  for (size_t i = 0; i < count; ++i) {
    const IMAGE_RUNTIME_FUNCTION_ENTRY& f = entries[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_LT(f.BeginAddress, f.EndAddress);
    EXPECT_GE(f.BeginAddress, covered);  // sorted, no overlap
    EXPECT_LE(f.EndAddress, textEnd);
    for (DWORD rva = covered; rva < f.BeginAddress && rva < textEnd; ++rva)
      EXPECT_TRUE(IsPadding(*image.At(rva))) << "code without unwind data at " << rva;
    const unsigned char* unwind = image.At(f.UnwindData);
    EXPECT_TRUE(unwind != nullptr && (*unwind & 7) == 1);  // UNWIND_INFO version 1
    if (entry >= f.BeginAddress && entry < f.EndAddress) entryCovered = true;
    covered = f.EndAddress;
  }
  // The linker ends .text with its empty constructor and destructor lists,
  // words of all ones and of zeros, which are data.
  for (DWORD rva = covered; rva < textEnd; ++rva)
    EXPECT_TRUE(IsPadding(*image.At(rva)) || *image.At(rva) == 0xFF)
        << "code without unwind data at " << rva;
  EXPECT_TRUE(entryCovered);
}
#endif
