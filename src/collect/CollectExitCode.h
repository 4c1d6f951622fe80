#pragma once

// How zulan-collect ends, for the scripts that run it. --help lists them.
namespace CollectExitCode {

constexpr int Success = 0;
constexpr int SomeFailed = 1;  // --due: some due sites could not be read
constexpr int Usage = 2;       // the command line is wrong
constexpr int PortError = 3;   // the port could not be opened
constexpr int OutputError = 4; // a file could not be written into the output folder
constexpr int DialError = 5;   // the modem is missing, the call failed or was lost
constexpr int HistoryError = 6; // the history could not be read or written
// A link error ends with this plus the link's code: 12, 13, 15 or 20.
constexpr int LinkErrorBase = 10;
// Ctrl+C or SIGTERM, as shells report a program ended by SIGINT.
constexpr int Interrupted = 130;

} // namespace CollectExitCode
