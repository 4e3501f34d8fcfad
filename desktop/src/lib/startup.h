#pragma once

#include "platform/web_view_host.h"

namespace tavrin::desktop {

// The start-up routine: builds the configuration on a start-up thread with an
// 8 MiB stack, opens the window "main" and runs the event loop until the
// window is closed. Returns the process's exit status: 0 after a normal close,
// 101 after a failure (reported as one line on standard error). The test
// probe passes an extension of the backend; the released program none.
int runDesktop(HostExtension* extension = nullptr);

}  // namespace tavrin::desktop
