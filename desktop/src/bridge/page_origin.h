#pragma once
#include <string_view>

namespace tavrin::desktop {

// Whose page a bridge message comes from. Messages carry no frame, and the
// bridge script exists in the top frame only, so the top document decides.
enum class PageOrigin { privateOrigin, other };

// The origin of the top document at `address`: the private origin for
// "tavrin://app" itself and every address under "tavrin://app/".
PageOrigin pageOriginOf(std::string_view address);

}  // namespace tavrin::desktop
