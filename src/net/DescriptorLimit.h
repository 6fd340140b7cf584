#pragma once

namespace qvx {

// Raises the process's soft limit of open descriptors to its hard limit (the
// usual soft 1024 is far below what a scan with many simultaneous connections
// needs) and returns the soft limit now in force, -1 when it cannot be read.
long RaiseDescriptorLimit();

// Descriptors this process holds open now, -1 when that cannot be told.
int OpenDescriptorCount();

} // namespace qvx
