// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "automation/Standard.h"

// Marks the public API of libbrellix; everything else stays hidden. On Windows the DLL exports
// what is marked while it is built (BRELLIX_BUILDING), and programs that use the DLL import it
// (__declspec(dllimport)), which reaches its data and virtual tables without the linker's
// run-time fix-ups. Code linked with the library's static form (the tests' brellix_internal),
// or built to run with either form (the simulator's port), defines BRELLIX_STATIC: it takes
// no mark.
#if defined(_WIN32)
#if defined(BRELLIX_BUILDING)
#define BRELLIX_API __declspec(dllexport)
#elif defined(BRELLIX_STATIC)
#define BRELLIX_API
#else
#define BRELLIX_API __declspec(dllimport)
#endif
#else
#define BRELLIX_API __attribute__((visibility("default")))
#endif
