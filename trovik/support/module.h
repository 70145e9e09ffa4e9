// Where the library lives: TrovikCfg.ini, TrovikKeys.ini and TrvLog/ lie in
// the folder of libtrovik.so.
#pragma once

#include <filesystem>

namespace trovik {

// The folder of the file that holds this code (dladdr), or the override set
// for tests.  Linked statically into a program (tests, tools) it is the
// program's folder.
std::filesystem::path Module_Folder();

// Tests and tools point the library at a folder of their own; an empty path
// goes back to dladdr.
void Set_Module_Folder(const std::filesystem::path& folder);

}  // namespace trovik
