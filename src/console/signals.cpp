#include "console/signals.h"

#include "console/device.h"

namespace console {

void ThrowIfSignalled(Device& device) {
    if (const int signal = device.PendingSignal(); signal != 0) throw Interrupted{signal};
}

}  // namespace console
