// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The progress form: the caption of each operation, a view closed whatever the outcome, and a
// failure inside the operation reaching the caller as it was raised.
#include <gtest/gtest.h>

#include <stdexcept>

#include "TransferFixture.h"
#include "brellix/ErrorNumbers.h"
#include "calibration/FormProgress.h"

namespace brellix::testing {
namespace {

using calibration::FormProgress;

class FormProgressTest : public TransferFixture {
 protected:
  // What the form's view was told, as "caption:...", "label:...", "close".
  std::vector<std::string> ViewEvents(std::size_t from) const {
    std::vector<std::string> out;
    const auto& events = ui.Events();
    for (std::size_t i = from; i < events.size(); ++i) {
      if (events[i].kind != "progress") continue;
      if (events[i].text == "caption") out.push_back("caption:" + events[i].title);
      if (events[i].text == "close") out.push_back("close");
    }
    return out;
  }
};

TEST_F(FormProgressTest, AFailureInsideTheOperationClosesTheFormAndReachesTheCaller) {
  struct Case {
    std::int32_t operation;
    std::string caption;
    std::uint32_t error;
  };
  const Case cases[] = {
      {calibration::OperationDownload, "Download Progress", automation::runtime::kFileNotFound},
      {calibration::OperationVerify, "Verification Progress", automation::runtime::kFileNotFound},
      // The memory editor of a silent controller.
      {calibration::OperationStoreCalInfo, "Storing Calibration Information",
       errc::kCalInfoNotStored},
  };
  for (const auto& c : cases) {
    const std::size_t from = ui.Events().size();
    FormProgress form(ui);
    form.fileName = ::testing::TempDir() + "no-such-calibration.dat";
    form.operation = c.operation;
    form.calTransfer = &transfer;
    auto e = ErrorOf([&] { form.Show(); });
    EXPECT_EQ(e.Number(), c.error) << c.operation;
    const std::vector<std::string> expected = {"caption:Calibration Download Progress",
                                               "caption:" + c.caption, "close"};
    EXPECT_EQ(ViewEvents(from), expected) << c.operation;
  }
}

TEST_F(FormProgressTest, AnOperationOutsideTheKnownOnesRunsNothing) {
  for (std::int32_t operation : {4, -1}) {
    const std::size_t from = ui.Events().size();
    transfer.verifyResult = true;
    FormProgress form(ui);
    form.Caption("Calibration Verification Progress");
    form.operation = operation;
    form.Show();
    EXPECT_TRUE(transfer.verifyResult) << "kept its value";
    const std::vector<std::string> expected = {"caption:Calibration Download Progress",
                                               "caption:Calibration Verification Progress",
                                               "close"};
    EXPECT_EQ(ViewEvents(from), expected) << operation;
    EXPECT_EQ(port.Written(), "");
  }
  EXPECT_EQ(calibration::OperationDownload, 0);
  EXPECT_EQ(calibration::OperationVerify, 1);
  EXPECT_EQ(calibration::OperationStoreCalInfo, 2);
  EXPECT_EQ(calibration::OperationMicrocode, 3);
}

TEST_F(FormProgressTest, AFormRunsOnceAndOnlyOnATransfer) {
  for (std::int32_t operation : {calibration::OperationVerify, calibration::OperationMicrocode}) {
    FormProgress unbound(ui);
    unbound.operation = operation;
    EXPECT_THROW(unbound.Show(), std::logic_error) << operation;
  }
  FormProgress used(ui);
  used.operation = 9;
  used.Show();
  EXPECT_THROW(used.Show(), std::logic_error);
}

}  // namespace
}  // namespace brellix::testing
