/*
 * Looks up the effective user id in the user database, falling back to the number when no usable
 * name comes back.
 */
#include "outreach/login_name.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tavrin::desktop {

std::string loginName() {
  const uid_t uid = ::geteuid();
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // A missing entry also returns 0, but with a null result.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  return std::to_string(uid);
}

}  // namespace tavrin::desktop
