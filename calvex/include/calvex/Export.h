#pragma once

// Marks the public face of libcalvex; everything else stays hidden. On Windows the DLL exports
// what is marked while it is built (CALVEX_BUILDING); its users need no mark.
#if defined(_WIN32)
#if defined(CALVEX_BUILDING)
#define CALVEX_API __declspec(dllexport)
#else
#define CALVEX_API
#endif
#else
#define CALVEX_API __attribute__((visibility("default")))
#endif
