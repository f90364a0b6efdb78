// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

// Why the last Open of a Port on this thread failed, kept beside the Open result that the
// serial port layer gives, as errno is beside a system call's: the Controller may hold its
// port through layers of its host's (a tracing port, a counting port) that pass only the
// result on. A port and its Controller are used on one thread, so the note is per thread.
namespace brellix::link {

// Called by Port::Open: the reason of a failure (or of a port that may be in use), or empty.
void NoteOpenFailure(std::string reason);
// The reason noted by the last Open on this thread, which is forgotten with it.
std::string TakeOpenFailure();

}  // namespace brellix::link
