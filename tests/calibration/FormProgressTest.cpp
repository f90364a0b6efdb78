// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The progress form: the caption of each long transfer, a view closed whatever the outcome, and
// a failure inside the transfer reaching the caller as it was raised.
#include <gtest/gtest.h>

#include <stdexcept>

#include "TransferFixture.h"
#include "brellix/ErrorNumbers.h"
#include "calibration/TransferProcedures.h"
#include "ui/FormProgress.h"

namespace brellix::testing {
namespace {

using ui::FormProgress;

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
    std::string caption;
    FormProgress::Operation operation;
    std::uint32_t error;
  };
  const Case cases[] = {
      // A failure of the platform, as a file that cannot be read raises it.
      {"Download Progress",
       [](ProgressView&) { throw automation::RuntimeError(automation::runtime::kFileNotFound); },
       automation::runtime::kFileNotFound},
      // The memory editor of a silent controller.
      {"Storing Calibration Information",
       [&](ProgressView& progress) {
         calibration::WriteCalInfoBytes(transfer, 0, false, progress);
       },
       errc::kCalInfoNotStored},
  };
  for (const auto& c : cases) {
    const std::size_t from = ui.Events().size();
    FormProgress form(ui);
    auto e = ErrorOf([&] { form.Show(c.caption, c.operation); });
    EXPECT_EQ(e.Number(), c.error) << c.caption;
    const std::vector<std::string> expected = {"caption:Calibration Download Progress",
                                               "caption:" + c.caption, "close"};
    EXPECT_EQ(ViewEvents(from), expected) << c.caption;
  }
}

TEST_F(FormProgressTest, AnOperationRunsOnTheFormsViewAndTheFormClosesAfterIt) {
  const std::size_t from = ui.Events().size();
  FormProgress form(ui);
  form.Caption("Calibration Verification Progress");
  ProgressView* ran = nullptr;
  form.Show("Verification Progress", [&](ProgressView& progress) {
    ran = &progress;
    progress.SetCaption("inside");
  });
  EXPECT_NE(ran, nullptr);
  const std::vector<std::string> expected = {
      "caption:Calibration Download Progress", "caption:Calibration Verification Progress",
      "caption:Verification Progress", "caption:inside", "close"};
  EXPECT_EQ(ViewEvents(from), expected);
  EXPECT_EQ(port.Written(), "");
}

TEST_F(FormProgressTest, AFormRunsOnce) {
  FormProgress used(ui);
  int runs = 0;
  used.Show("Uploading Microcode", [&](ProgressView&) { ++runs; });
  EXPECT_THROW(used.Show("Uploading Microcode", [&](ProgressView&) { ++runs; }), std::logic_error);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace brellix::testing
