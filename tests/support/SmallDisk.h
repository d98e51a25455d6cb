// Real small file systems for the tests of writers on a full disk and in a read-only folder: the
// test runs again in a child inside its own user and mount namespace ("unshare -Urm"), where it
// mounts tmpfs file systems of a few pages, fills them to a level and remounts them read-only.
#pragma once
#include <cstdint>
#include <string>

namespace testsupport {

// True inside the child that RunInOwnMounts started.
bool InOwnMounts();

// Runs the current test again in a child inside "unshare -Urm" and waits for it. Returns 0 when
// it passed, 77 when it could not run or skipped (the reason in Out), else its exit status; Out
// gets its output.
int RunInOwnMounts(std::string& Out);

// Inside the child: a tmpfs of Bytes mounted at Dir (made when missing). False with the reason.
bool MountSmallDisk(const std::string& Dir, int64_t Bytes, std::string* Why);
bool UnmountSmallDisk(const std::string& Dir);
bool RemountReadOnly(const std::string& Dir);

// A filler file kFillerName in Dir takes the space of Dir's file system but Free bytes (rounded
// down to whole pages). Returns the bytes left free as the file system counts them.
int64_t FillLeaving(const std::string& Dir, int64_t Free);

// The filler of FillLeaving.
inline const char* const kFillerName = "zz.filler";

}  // namespace testsupport

// The body of a test that needs its own mounts: in the parent it runs the test in the child and
// passes, skips or fails as the child did; in the child it goes on.
#define CORVESTA_IN_OWN_MOUNTS()                                                   \
  do {                                                                             \
    if (!::testsupport::InOwnMounts()) {                                           \
      std::string own_mounts_out;                                                  \
      const int own_mounts_rc = ::testsupport::RunInOwnMounts(own_mounts_out);     \
      if (own_mounts_rc == 77) GTEST_SKIP() << own_mounts_out;                     \
      ASSERT_EQ(own_mounts_rc, 0) << own_mounts_out;                               \
      return;                                                                      \
    }                                                                              \
  } while (0)
