#pragma once
// Whole files read and written as bytes, for tests of the file formats.

#include <fstream>
#include <sstream>
#include <string>

namespace netvora::test {

inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string &path, const std::string &content)
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace netvora::test
