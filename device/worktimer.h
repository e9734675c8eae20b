#pragma once
// Work for later on the main loop: the marked-device queue steps by it and
// a check that had to wait for a running transfer tries again by it.  The
// timer that runs it is DeviceWorkUi::AddWorkTimer (device/device.h).
#include <functional>

using WorkProc = std::function<void()>;
