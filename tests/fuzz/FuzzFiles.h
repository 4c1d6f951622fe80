#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Fuzz inputs that the code under test reads from files: written to a private
// folder in memory (/dev/shm where there is one) and overwritten each run.
namespace FuzzFiles {

QString folder();
QString write(const QString& name, const std::uint8_t* data, std::size_t size);

} // namespace FuzzFiles
