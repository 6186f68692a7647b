/*
 * Checks each name against a fixed character set, then compares real paths so that links are
 * followed before the decision.
 */
#include "SafePath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace SafePath {

bool IsPlainName(const std::string &name) {
    // Refusing a leading dot also rules out "." and "..".
    if (name.empty() || name[0] == '.' || name.size() > 255)
        return false;
    for (char ch : name) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                        (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool Resolve(const std::string &root, const std::vector<std::string> &parts, std::string *resolved,
             bool *missing) {
    *missing = false;
    std::string joined = root;
    for (const std::string &p : parts) {
        if (!IsPlainName(p))
            return false;
        joined += "/" + p;
    }
    char realRoot[PATH_MAX];
    char realFile[PATH_MAX];
    if (!realpath(root.c_str(), realRoot))
        return *missing = true, false;
    // Other failures, such as a denied folder, leave *missing false.
    if (!realpath(joined.c_str(), realFile))
        return *missing = (errno == ENOENT || errno == ENOTDIR), false;
    // The added slash matters: for root /srv/img it keeps /srv/img2/a from matching. The root
    // itself does not match either.
    const std::string inside = std::string(realRoot) + "/";
    if (std::string(realFile).compare(0, inside.size(), inside) != 0)
        return false; // a link that leads out of the folder
    *resolved = realFile;
    return true;
}

} // namespace SafePath
