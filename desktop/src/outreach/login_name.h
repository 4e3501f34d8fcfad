#pragma once
#include <string>

namespace tavrin::desktop {

// The operating-system login name of the user this program runs as, from the
// user database; the numeric user id as text when the database has no entry.
std::string loginName();

}  // namespace tavrin::desktop
