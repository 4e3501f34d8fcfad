#include "bridge/page_origin.h"

#include "config/app_config.h"

namespace tavrin::desktop {

PageOrigin pageOriginOf(std::string_view address) {
  if (!address.starts_with(privateOrigin)) return PageOrigin::other;
  const std::string_view rest = address.substr(privateOrigin.size());
  return rest.empty() || rest.front() == '/' ? PageOrigin::privateOrigin : PageOrigin::other;
}

}  // namespace tavrin::desktop
