#pragma once
#include <webkit2/webkit2.h>

#include "protocol/response.h"

namespace tavrin::desktop {

// Finishes a request of the private scheme with the content protocol's response.
void finishWithResponse(WebKitURISchemeRequest* request, Response response);

}  // namespace tavrin::desktop
