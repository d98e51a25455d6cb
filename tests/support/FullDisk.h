// One writer driven on a real small disk (see SmallDisk.h) filled to several levels and in a
// read-only folder: the new file whole, or a failure that says so naming the file, with the
// earlier file byte for byte and no copy left behind. Called inside CORVESTA_IN_OWN_MOUNTS.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace testsupport {

// Writes Path (a file or a folder): variant 0 the earlier one, variant 1 the new one (larger);
// variant 0 may write nothing when the writer only makes what is missing. False, a raise or a
// warning: it said it failed.
using TFullDiskWrite = std::function<bool(const std::string& Path, int Variant)>;

// Drives Write for File (a name in the disk's folder). CallerNames: a failure is the writer's
// result and its callers name the file. Aside: the bytes the writer takes beside what it leaves
// while it writes (a database's log); with room for both it must end whole.
void ExpectWholeOrSaidOnAFullDisk(const std::string& File, const TFullDiskWrite& Write,
                                  bool CallerNames = false, int64_t Aside = 0);

// A file's bytes, or a folder's names and bytes below it ("" when missing).
std::string BytesBelow(const std::string& Path);

}  // namespace testsupport
