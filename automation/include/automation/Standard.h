// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// The installed headers use C++20 (std::span, <compare>, constexpr std::string_view work): a
// program built with an older standard is told so here, before the first error deep inside
// them. find_package(Brellix) asks for C++20 by itself; pkg-config and a plain compiler need
// -std=c++20 (or /std:c++20).
#if defined(_MSVC_LANG)
#define AUTOMATION_CPLUSPLUS _MSVC_LANG
#else
#define AUTOMATION_CPLUSPLUS __cplusplus
#endif
#if AUTOMATION_CPLUSPLUS < 202002L
#error \
    "The Brellix and Calvex headers need C++20: compile with -std=c++20 (GCC, Clang) or /std:c++20 (MSVC)"
#endif
