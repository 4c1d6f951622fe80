#pragma once

#include <QString>

class ConfigBlock;

// Copies the configuration area of a dump file (file bytes 65536..66303) into
// block. The file is opened read-only. Returns false and leaves block as it was
// when the file is no regular file, cannot be opened, or is too short to hold
// the whole area: half a configuration must never pass for a loaded one.
bool LoadConfigBlockFromDump(const QString& fileName, ConfigBlock& block);
