// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <string_view>

#include "calvex/CalvexWriterInterface.h"
#include "config/CalInfoRecord.h"

namespace brellix {

// The record of a calibration file: counts per force and per torque, the serial number, and the
// force, torque and distance units, the torque unit field holding the force part of the torque
// unit ("N" of "N-m"). Byte 36, the checksum, is left as it was. A serial number longer than its
// field keeps its first seven characters, as a controller keeps them; a unit longer than its
// field is a subscript out of range, a torque unit without "-" an invalid argument; each says in
// its detail which unit of the file it is.
void FillCalInfoRecord(const calvex::CalvexWriterInterface& file, CalInfoRecord& record);

// Copies `text` into its field of the record; a text longer than the field is error 9, whose
// detail names the value (`what`, e.g. "force unit") and the room there is.
void PutField(const std::string& text, CalInfoRecord& record, std::size_t offset, std::size_t size,
              const std::string& what);

// Whether the line that stores a record on newer controllers can carry the unit name: no
// control character, "," or "=", which would end the line or another of its values.
bool LineCanCarry(std::string_view unit);

// The line that stores a record on controllers with firmware 6.0 or later:
// "DX FC=1000,TC=50,FU=N,TU=N-m,DU=m". A unit that holds a character the line cannot carry (a
// control character, "," or "=") is refused with error 2486 naming it.
std::string CalInfoLine(const CalInfoRecord& record);

}  // namespace brellix
