// The program's side of the printing module: found next to the program (a
// build folder) or where it is installed, relative to the program, loaded
// once; a module that cannot be loaded is the one Failure
// (Cause::partMissing), every time it is asked for.

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/print_module.hpp"
#include "termination/run_time_error.hpp"

namespace boxdot {

namespace {

// The program's own folder, links resolved; empty when the system does
// not say.
std::string programFolder() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

struct Loaded {
  const PrintModule* module = nullptr;
  std::string failure;
};

Loaded load() {
  const std::string folder = programFolder();
  if (folder.empty())
    return {nullptr, "cannot find the program's folder for " + std::string(printModuleFile)};
  // A build folder's program finds its module beside it; an installed
  // one where the installation put it.
  std::string path = folder + "/" + printModuleFile;
  if (::access(path.c_str(), F_OK) != 0) {
    path = std::filesystem::path(folder + "/" BOXDOT_MODULE_FROM_PROGRAM "/" + printModuleFile)
               .lexically_normal()
               .string();
  }
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return {nullptr, ::dlerror()};
  using Entry = const PrintModule* (*)();
  const auto entry = reinterpret_cast<Entry>(::dlsym(handle, printModuleEntry));
  if (entry == nullptr) return {nullptr, path + ": no " + printModuleEntry};
  const PrintModule* module = entry();
  if (module == nullptr || std::string(module->version) != BOXDOT_VERSION) {
    return {nullptr, path + ": made for boxdot " + (module ? module->version : "?") +
                         ", not " BOXDOT_VERSION};
  }
  // Never unloaded: its code is the program's until the end.
  return {module, {}};
}

const PrintModule& printModule() {
  static const Loaded loaded = load();
  if (loaded.module == nullptr) {
    raiseFailure({error::deviceUnavailable, Cause::partMissing,
                  "cannot load the printing module: " + loaded.failure + "; reinstall boxdot"});
  }
  return *loaded.module;
}

}  // namespace

PageAccess& pageAccess() { return *printModule().pages; }
SpoolerAccess& spoolerAccess() { return *printModule().spooler; }

}  // namespace boxdot
