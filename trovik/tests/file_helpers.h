// Whole-file reads and writes and permission bits, for the tests that look
// at the files the library writes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

// The file's bytes ("" when it cannot be read).
inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the file's bytes.
inline void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The permission bits (st_mode & 0777), or -1 when the file is not there.
inline int fileMode(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
