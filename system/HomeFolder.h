#pragma once
// The user's home folder, taken the way the windows have always taken it, so vorpel-batch maps
// drive C: to the same folder as they do when the settings map no drives.
#include <string>
#include <string_view>

namespace vorpel {

// From the value of HOME (nullptr when it is not set): that value when it is not empty, else
// "/"; read as UTF-8 (decodedUtf8) and cleaned (cleanHostPath).
std::string homeFolderFrom(const char* homeVariable);

// The same from this process's environment.
std::string homeFolder();

// A host path with its "." parts and doubled and trailing slashes left out, each ".." taking
// the name before it away. A ".." with no name before it stays, at the start of an absolute
// path too ("/.." stays "/.."): the path is not resolved against the disk. A relative path that
// comes to nothing is "."; "" stays "".
std::string cleanHostPath(std::string_view path);

} // namespace vorpel
