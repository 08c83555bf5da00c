#pragma once

#include <string>

namespace tallyrow {

// Shows a desktop notification through the session bus's notification service
// (org.freedesktop.Notifications), for a launch that ends before it has a window to speak
// through. Waits at most a couple of seconds for the service. True when a service took it; false
// without a bus, without a service, or when it did not answer.
bool notify_desktop(const std::string& summary, const std::string& body);

}  // namespace tallyrow
