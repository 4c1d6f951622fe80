#pragma once

#include <optional>

// Whether Shift is physically held right now. Tests set an override, because a
// synthetic key press does not reach the real keyboard state on every platform.
class ShiftKey
{
public:
    static bool isDown();
    static void setOverride(std::optional<bool> held);

private:
    static std::optional<bool> s_override;
};
