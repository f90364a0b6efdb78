/*
 * Holds one folder setting for the whole process behind a mutex. While it is empty, the log goes
 * to the library's own folder, or to the current directory when that is unknown.
 */
#include "brellix/UploadLogFolder.h"

#include <filesystem>
#include <mutex>

#include "link/LibraryFolder.h"

namespace brellix {
namespace {

std::mutex& FolderMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& Folder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetUploadLogFolder(std::string folder) {
  std::lock_guard lock(FolderMutex());
  Folder() = std::move(folder);
}

std::string UploadLogFolder() {
  {
    std::lock_guard lock(FolderMutex());
    // Copied under the lock, so a concurrent change cannot touch the result.
    if (!Folder().empty()) return Folder();
  }
  std::filesystem::path library = FolderOfThisLibrary();
  return library.empty() ? std::string(".") : library.string();
}

}  // namespace brellix
