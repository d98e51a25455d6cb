// The calling thread's TraceMask and StackIO (foundation/cvSayer.h), reached through the file
// that defines them. The scopes that save and restore them use these: GCC checks the address of
// a thread_local of another file with the flags of an add that the linker rewrites into a lea,
// and so a sanitized build reports a null pointer that is none (the access itself is right).
#pragma once
#include <cstdint>

struct TIntStack;

int32_t& ThreadTraceMask();
TIntStack& ThreadStackIO();
