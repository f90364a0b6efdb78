#pragma once

// Marks the public API of libbrellix; everything else stays hidden. On Windows the DLL exports
// what is marked while it is built (BRELLIX_BUILDING); programs and libraries that use it need
// no mark, since the linker imports functions and data from its import library by itself.
#if defined(_WIN32)
#if defined(BRELLIX_BUILDING)
#define BRELLIX_API __declspec(dllexport)
#else
#define BRELLIX_API
#endif
#else
#define BRELLIX_API __attribute__((visibility("default")))
#endif
