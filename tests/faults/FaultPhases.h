// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include "FaultMatrix.h"

// The phases of the long operations, each defined once; the cells refer to them.
namespace brellix::testing {

extern const Phase kTransaction;
extern const Phase kAsciiRecord;
extern const Phase kBinaryRecord;
extern const Phase kAsciiStream;
extern const Phase kBinaryStream;
extern const Phase kResetBanner;
extern const Phase kResetStartup;
extern const Phase kCalInfoText;
extern const Phase kCalInfoMemory;
extern const Phase kMatrixText;
extern const Phase kMatrixBinary;
extern const Phase kThermistor;
extern const Phase kStoreText;
extern const Phase kStoreMemory;
extern const Phase kDownload;
extern const Phase kVerification;
extern const Phase kMicrocode;

}  // namespace brellix::testing
