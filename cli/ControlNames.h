// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <string_view>

namespace brellix::cli {

// Bytes of the serial line as a person reads them: printable characters as they are, control
// characters by name in angle brackets (<CR>, <LF>, <ACK>, <NAK>, <CTRL-T>, <CTRL-W>), other
// bytes as <0xHH>.
std::string ShowControls(std::string_view bytes);

// The same, broken into lines after each <LF> (and after a <CR> not followed by <LF>), for
// replies that span several lines.
std::string ShowControlsByLine(std::string_view bytes);

}  // namespace brellix::cli
