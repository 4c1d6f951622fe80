#pragma once

// Ctrl+C (SIGINT) and SIGTERM ask a running collection to stop at the next
// slot, as the window's "Остановить" does; a second one ends the program at
// once, the system's way.
class InterruptRequest
{
public:
    static void install();
    static bool requested();
};
