// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The fault matrix: every cell (a phase of a long operation, a fault of the line from one of its
// bytes) runs through this one body, in process against the simulated controller on the
// virtual clock. Run with --markdown it prints the table docs/reliability.md shows.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "FaultMatrix.h"

namespace brellix::testing {
namespace {

// One cell, in process or over a pseudo-terminal, there on a line model of the simulator too (a
// UART, a USB adapter) beside the pseudo-terminal's whole replies.
struct Run {
  const Cell* cell;
  Line line;
  std::string model = {};  // empty: whole replies
};

std::vector<Run> Runs() {
  std::vector<Run> runs;
  for (const Cell& cell : FaultCells()) runs.push_back({&cell, Line::kInProcess});
  for (const char* model : {"", "uart", "usb:16"}) {
    for (const Cell& cell : FaultCells()) {
      // The simulator's flood puts reports between a stream's records while the controller
      // streams on, which no controller does (one that reports leaves its stream): on a line
      // that delivers a byte at a time the stream then cannot be started again as before.
      const bool streamFlood =
          cell.kind == sim::FaultKind::kMonitorFlood && cell.phase->after == "QS";
      if (OverPty(cell) && !(*model != '\0' && streamFlood)) {
        runs.push_back({&cell, Line::kPty, model});
      }
    }
  }
  return runs;
}

class FaultMatrix : public ::testing::TestWithParam<Run> {};

TEST_P(FaultMatrix, EndsInTimeWithItsOutcomeAndTheObjectRecovers) {
  const Cell& cell = *GetParam().cell;
  const Phase& phase = *cell.phase;
  const bool pty = GetParam().line == Line::kPty;
  FaultBench bench(GetParam().line);
  const std::string& model = GetParam().model;
  bench.Open(model.empty() ? phase.options
                           : "line=" + model + (phase.options.empty() ? "" : ",") + phase.options);
  if (phase.prepare) phase.prepare(bench);
  auto call = [&] { return phase.call(bench); };
  // A call that raised may still have left a result to read.
  auto run = [&] {
    std::string outcome = bench.Outcome(call);
    if (outcome.starts_with("error ") && phase.aftermath) outcome += "; " + phase.aftermath(bench);
    return outcome;
  };
  // A restart, its generation, and a record of the data format it leaves.
  auto settle = [&] {
    Controller& c = bench.C();
    c.Reset();
    c.QuickData();
    return "firmware " + std::to_string(c.FirmwareVersion()) + ", generation " +
           std::to_string(c.ControllerVersion()) + ", a record read";
  };
  // What the call and a Reset after it come to on a sound line.
  const std::string sound = run();
  const std::string settled = bench.Outcome(settle);
  if (phase.prepare) phase.prepare(bench);

  bench.SetFault({cell.kind, phase.after, phase.occurrence, cell.at});
  const double start = bench.TheClock().Now();
  std::string outcome = run();
  const double took = bench.TheClock().Now() - start;
  if (outcome == sound) outcome = kAsWithoutTheFault;
  const Recovery recovery = RecoveryOf(cell);
  if (recovery == Recovery::kReset) {
    // A controller left without its microcode is repaired with the file, after its question.
    bench.Ui().ChooseNext(bench.MicrocodeFile());
    bench.Ui().AnswerNext(MessageAnswer::Yes);
  }
  // The line is sound again: a device that disappeared is plugged in again and opened anew.
  if (cell.kind == sim::FaultKind::kGone) {
    EXPECT_EQ(bench.Outcome([&] { return bench.Reopen(), std::string("reopened"); }), "reopened");
  } else {
    bench.ClearFault();
  }
  if (std::getenv("FAULT_MATRIX_OBSERVE")) {
    std::printf("OBSERVE %s%s | %s | %.3f s | %s\n", pty ? "pty " : "", phase.name.c_str(),
                FaultText(cell).c_str(), took, outcome.c_str());
  }

  EXPECT_EQ(outcome, cell.expected) << "without the fault: " << sound;
  // On the real clock a busy machine may take longer than the protocol's own time.
  EXPECT_LE(took, pty ? 3 * phase.bound + 2 : phase.bound);

  // Nothing the fault left at the port breaks what comes next.
  if (recovery == Recovery::kSameCall) {
    std::string next = run();
    // A report of the flood still waiting at the port is the controller's to tell, once.
    if (cell.kind == sim::FaultKind::kMonitorFlood && next.starts_with("error 2580")) next = run();
    EXPECT_EQ(next, sound) << "the same call once the line is sound again";
  } else {
    EXPECT_EQ(bench.Outcome([&] { return bench.C().Reset(), std::string("restarted"); }),
              "restarted");
  }
  // A Reset brings the object back to what it was without the fault.
  EXPECT_EQ(bench.Outcome(settle), settled);

  ExpectNoUnlockCodeIn(bench);
}

// How gtest names a run in its messages.
void PrintTo(const Run& run, std::ostream* out) {
  *out << run.cell->phase->name << ", " << FaultText(*run.cell)
       << (run.line == Line::kPty ? ", over a pseudo-terminal" : "")
       << (run.model.empty() ? "" : " as a line of the model " + run.model);
}

std::string CellName(const ::testing::TestParamInfo<Run>& info) {
  std::string name = info.param.line == Line::kPty ? "pty_" : "";
  for (char c : info.param.model) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (!info.param.model.empty()) name += "_";
  for (char c : info.param.cell->phase->name + " " + FaultText(*info.param.cell)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(Runs()), CellName);

}  // namespace
}  // namespace brellix::testing

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--markdown") == 0) {
      std::fputs(brellix::testing::FaultMatrixMarkdown().c_str(), stdout);
      return 0;
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
