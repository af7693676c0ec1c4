/*
 * Drops root and capabilities. As root, it empties the bounding set one capability at a time until
 * PR_CAPBSET_READ fails past the last one the kernel knows. It then clears the supplementary
 * groups and sets the group, then the user. In every case it clears the ambient set and zeroes the
 * thread's capability sets, then checks the result.
 */
#include "platform/audio/worker/worker_privileges.h"

#include <errno.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace plat {

namespace {

std::string CouldNotGiveUp(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Real, effective and saved ids must all match, and getgroups(0, nullptr) must report zero
// supplementary groups.
bool IsUnprivilegedUserAndGroup() {
    uid_t ruid = 0, euid = 0, suid = 0;
    gid_t rgid = 0, egid = 0, sgid = 0;
    if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0) return false;
    const bool user = ruid == kUnprivilegedUser && euid == kUnprivilegedUser && suid == kUnprivilegedUser;
    const bool group = rgid == kUnprivilegedGroup && egid == kUnprivilegedGroup && sgid == kUnprivilegedGroup;
    return user && group && getgroups(0, nullptr) == 0;
}

// Pid 0 in the header means the calling thread. A failing capget counts as holding a capability.
bool HoldsNoCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (const auto& d : data)
        if (d.effective != 0 || d.permitted != 0 || d.inheritable != 0) return false;
    return true;
}

}  // namespace

std::string GiveUpPrivileges() {
    const bool root = geteuid() == 0 || getuid() == 0;
    // Either a real or an effective id of 0 counts as root.
    if (root) {
        // The bounding set first: dropping from it needs the capability that setting the user gives up.
        for (int cap = 0; prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap)
            if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return CouldNotGiveUp("capability bounding set");
        if (setgroups(0, nullptr) != 0) return CouldNotGiveUp("supplementary groups");
        // The group comes before the user, because once the user is no longer root, setresgid
        // lacks the permission.
        if (setresgid(kUnprivilegedGroup, kUnprivilegedGroup, kUnprivilegedGroup) != 0)
            return CouldNotGiveUp("group");
        if (setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0)
            return CouldNotGiveUp("user");
    }
    // EINVAL is accepted, since kernels without ambient capabilities reject the option.
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return CouldNotGiveUp("ambient capabilities");
    // Leaving root clears the capabilities; a process that was never root may still hold some.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    // All-zero sets clear the effective, permitted and inheritable capabilities together.
    if (syscall(SYS_capset, &header, none) != 0) return CouldNotGiveUp("capabilities");
    // The ids and capabilities are re-read to confirm the changes took hold.
    if (root && !IsUnprivilegedUserAndGroup()) return "still root";
    if (!HoldsNoCapability()) return "a capability is left";
    return {};
}

}  // namespace plat
