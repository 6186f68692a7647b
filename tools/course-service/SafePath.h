// Turns names from request paths into files inside a served folder, refusing every name that
// could reach outside it (separators, dot names, links leading elsewhere).
#pragma once

#include <string>
#include <vector>

namespace SafePath {

// A single file or folder name: letters, digits, '.', '_' and '-', not starting with a dot.
bool IsPlainName(const std::string &name);

// The real path of root/parts..., when every part is a plain name and the result lies inside the
// real root. Fails (false) also when the file does not exist; *missing tells which case it was.
bool Resolve(const std::string &root, const std::vector<std::string> &parts, std::string *resolved,
             bool *missing);

} // namespace SafePath
