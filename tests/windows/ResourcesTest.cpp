// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Each binary shows its version in its resources, and each program carries its icon and the
// manifest that makes UTF-8 its code page and lets it use long paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/ComponentLibrary.h"
#include "automation/WindowsText.h"

namespace {

namespace fs = std::filesystem;

// Inspects the built binaries on disk through their resources, without running them. The folder
// comes from BRELLIX_TEST_BINARIES when that is set and not empty, otherwise from the module
// lookup. Both tests walk the same table of binaries: one reads each version block, taking its
// text values through VersionString, and the other maps just the programs as data to look for an
// icon and a manifest.
fs::path BinaryFolder() {
  if (const char* folder = std::getenv("BRELLIX_TEST_BINARIES"); folder != nullptr && *folder) {
    return automation::Widen(folder);
  }
  return automation::detail::FolderOfModule(nullptr);
}

// The program flag decides both the file type the version block must state and whether the icon
// and manifest are checked.
struct Binary {
  const char* file;
  bool program;
};

constexpr Binary kShipped[] = {
    {"brellix.dll", false},
    {"calvex.dll", false},
    {"brellix-c.dll", false},
    {"brellix.exe", true},
    {"brellix-sim.exe", true},
};

// The value of a string of the version resource ("FileVersion"), or empty.
std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  // The key names one string table by language and code page, so a string stored under a different
  // table is not found and comes back empty.
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
  // The length counts the terminating null, so \"brellix.dll\" is reported as 12 and gives 11
  // characters. The check for zero above keeps the subtraction from wrapping.
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(VersionResources, EveryBinaryCarriesTheProjectsVersion) {
  for (const Binary& binary : kShipped) {
    const fs::path file = BinaryFolder() / binary.file;
    SCOPED_TRACE(file.string());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    // A failed ASSERT leaves the whole test, so later binaries go unchecked, while a failed EXPECT
    // lets the loop go on.
    ASSERT_GT(size, 0u) << "no version resource: " << automation::SystemErrorText(GetLastError());
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned here leads into info, so the buffer must outlive its use.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit numbers: version 1.2.3 has 0x00010002 in the MS half and 3 in
    // the high word of the LS half.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), BRELLIX_TEST_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), BRELLIX_TEST_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), BRELLIX_TEST_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileType, binary.program ? DWORD{VFT_APP} : DWORD{VFT_DLL});

    EXPECT_EQ(VersionString(info, L"FileVersion"), automation::Widen(BRELLIX_TEST_VERSION));
    EXPECT_EQ(VersionString(info, L"ProductVersion"), automation::Widen(BRELLIX_TEST_VERSION));
    EXPECT_EQ(VersionString(info, L"ProductName"), L"Brellix");
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), automation::Widen(binary.file));
    EXPECT_FALSE(VersionString(info, L"FileDescription").empty());
  }
}

TEST(VersionResources, EveryProgramHasItsIconAndTheUtf8AndLongPathManifest) {
  for (const Binary& binary : kShipped) {
    if (!binary.program) continue;
    const fs::path file = BinaryFolder() / binary.file;
    SCOPED_TRACE(file.string());
    // Mapping the file as data gives access to its resources without running its code or loading
    // its imports.
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << automation::SystemErrorText(GetLastError());
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr)
        << "no icon";
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest";
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    // The resource is not null-terminated, so its size sets the length. The text is copied before
    // FreeLibrary, which unmaps the memory data points to.
    const std::string manifest(data, SizeofResource(module, found));
    FreeLibrary(module);
    // The searches start at the closing bracket of the opening tag, so attributes such as a
    // namespace don't matter, but white space around the value would make them fail.
    EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  }
}

}  // namespace
