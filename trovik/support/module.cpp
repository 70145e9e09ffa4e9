/*
 * Finds the library's folder: a non-empty override wins, then the file dladdr reports for this
 * code, and last the current directory.
 */
#include "trovik/support/module.h"

#include <dlfcn.h>
#include <mutex>

namespace trovik {

namespace {
std::mutex g_mutex;
std::filesystem::path g_override;

// Needed only for its address, which lies in this module and so leads dladdr to the module's file.
void anchor() {}
}  // namespace

std::filesystem::path Module_Folder() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&anchor), &info) != 0 && info.dli_fname && *info.dli_fname) {
        std::error_code ec;
        std::filesystem::path file = std::filesystem::absolute(info.dli_fname, ec);
        if (ec)
            file = info.dli_fname;
        return file.parent_path();
    }
    return std::filesystem::current_path();
}

void Set_Module_Folder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_mutex);
    g_override = folder;
}

}  // namespace trovik
