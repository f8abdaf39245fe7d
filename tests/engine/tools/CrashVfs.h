#pragma once
// A test-only SQLite VFS over the default one that ends the process at a chosen write point: the
// Nth xWrite, xSync or xDelete once armed. It stands for a killed process (what was written stays
// in the file) or, in power mode, for a power cut (every write not yet synced is undone first, as
// if it never reached the disk).

namespace crashvfs {

enum class Mode { Kill, Power };

// Registers the VFS as the default; no point counts until Arm.
void Install(Mode mode);
// Starts counting write points; the process ends, with exit code 77, just before point n (from
// 1). With n = 0 it never ends the process and only counts.
void Arm(long n);
// Write points counted since Arm.
[[nodiscard]] long Points();

} // namespace crashvfs
