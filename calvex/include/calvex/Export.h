// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "automation/Standard.h"

// Marks the public face of libcalvex; everything else stays hidden. On Windows the DLL exports
// what is marked while it is built (CALVEX_BUILDING), and programs that link it import it
// (__declspec(dllimport)). Code linked with the static form (the tests' calvex_internal)
// defines CALVEX_STATIC and takes no mark. The interface CalvexWriterInterface carries none of
// these: programs that create the class by name never link the DLL.
#if defined(_WIN32)
#if defined(CALVEX_BUILDING)
#define CALVEX_API __declspec(dllexport)
#elif defined(CALVEX_STATIC)
#define CALVEX_API
#else
#define CALVEX_API __declspec(dllimport)
#endif
#else
#define CALVEX_API __attribute__((visibility("default")))
#endif
