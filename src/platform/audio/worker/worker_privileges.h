#pragma once
// What the decode worker gives up before it decodes: root (for an unprivileged user and group, with no
// supplementary groups) and every capability, for good.

#include <sys/types.h>

#include <string>

namespace plat {

/// The user and group the worker becomes when started as root: nobody's.
inline constexpr uid_t kUnprivilegedUser = 65534;
inline constexpr gid_t kUnprivilegedGroup = 65534;

/// Makes the calling process, when it runs as root, the unprivileged user and group with no supplementary
/// groups, and leaves it no capability in any set (also when it was not root but held some). Returns an
/// empty string, or what could not be given up (the worker then does not start).
std::string GiveUpPrivileges();

}  // namespace plat
