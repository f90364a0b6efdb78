// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "automation/Standard.h"

// Marks a symbol as part of a shared library's public face. Types thrown or caught across
// library boundaries need it even when they are defined in headers, so that every library
// agrees on their type identity. On Windows the C++ run-time compares such types by name, and
// the libraries export what their own headers mark, so the mark has nothing to do there.
#if defined(_WIN32)
#define AUTOMATION_VISIBLE
#else
#define AUTOMATION_VISIBLE __attribute__((visibility("default")))
#endif
