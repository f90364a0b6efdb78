// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "brellix/RecordFormat.h"

// The shape of a data record, so that one of another format is refused instead of being read
// as values: the field widths and the count of enabled axes fix where every comma of an ASCII
// record stands and where the record ends.
namespace brellix::data {

// An ASCII record: the status (one character as the controller sends it; a few more are
// borne), then `fields` fields of `width` characters, each after its comma.
struct AsciiLayout {
  std::size_t fields = 0;
  std::size_t width = 0;
};

// The layout of data types H (0), D (1) and R (2), which alone depends on the enabled axes and
// on the field width of the controller's generation ("wide": 8 characters, else 6).
AsciiLayout AsciiLayoutOf(const RecordFormat& format);

enum class Shape {
  kWhole,  // the whole record, and after it nothing yet, line ends or a prompt
  kCut,    // a beginning of a record, with nothing wrong in it so far
  kWrong,  // a comma, a line end or a character no field holds where the layout has none
};

// How `text`, which starts where a record starts, compares with `layout`. After the record
// only line ends may come, then a prompt; what follows the prompt is not looked at. The
// length of the record itself, without what follows it, goes to `length` when it is whole.
Shape AsciiShape(std::string_view text, const AsciiLayout& layout, std::size_t* length = nullptr);

// True when `after`, what came after the end of a record, is nothing, line ends, or line ends
// and a prompt (anything may follow the prompt).
bool OnlyLineEndsAfter(std::string_view after);

// True when every character is a CR or an LF (and there is at least one).
bool IsLineEnd(std::string_view text);

// Received bytes as a message shows them: printable characters as they are, the others by
// name (<CR>, <LF>, <ACK>) or as <xNN>, at most `limit` of them and "..." when there are more.
std::string ShowReceived(std::string_view bytes, std::size_t limit = 64);

// What came where a record was expected, for a message: what its first line looks like when
// its fields all have one width, its length, and the bytes: "a record of 6 fields 8
// characters wide, 58 characters: "0,     960,...<CR><LF>>"".
std::string DescribeReceived(std::string_view text);

}  // namespace brellix::data
