// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// The part of interrupt handling shared by the systems' signal handlers (Interrupt.h).
namespace brellix::cli {

// Counts an interrupt. Null when the program goes on (the first, which asks the running work
// to stop); else the line to write to standard error before the program ends at once, status
// 130. Safe in a signal handler: it only reads and changes lock-free atomics, and asks the
// controller to stop through Controller::Interrupt, which does no more.
const char* TakeInterrupt() noexcept;

// The interrupts so far were the end a command waited for (InterruptScope): they count no more.
void SpendInterrupts();

}  // namespace brellix::cli
