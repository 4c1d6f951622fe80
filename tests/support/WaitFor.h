#pragma once

#include <functional>

// Runs the event loop until condition holds or timeoutMs has passed; returns
// the condition. Tests wait for what they expect, never for a fixed time.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
