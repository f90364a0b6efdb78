// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// What every member that sends a calibration file checks before anything goes out, on the
// scripted port: a file cut short, values the controller's settings lines cannot carry, a file
// that is not there. Nothing is written to the line when one of them fails.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "CalFiles.h"
#include "ConfigFixture.h"
#include "ConfigInternals.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::testing {
namespace {

class FileChecks : public ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    // As a restart of a 6.x controller leaves it.
    ConfigInternals::SetControllerVersionFlag(*controller, 0);
    ConfigInternals::SetSupports16Bit(*controller, 1);
    ConfigInternals::SetGenerationKnown(*controller);
  }

  // The file of `values` cut after its first `length` characters.
  std::string Cut(const TestCalFile& values, std::size_t length, const std::string& name) {
    const std::string whole = files.Write(values, "whole.dat");
    std::ifstream in(whole, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = folder.File(name);
    calvex::testing::WriteText(cut, text.substr(0, length));
    return cut;
  }

  // Where `text` ends in the file of `values`.
  std::size_t After(const TestCalFile& values, const std::string& text) {
    const std::string whole = files.Write(values, "whole.dat");
    std::ifstream in(whole, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = all.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return at + text.size();
  }

  // Each member that sends a file, by name.
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> Senders() {
    return {
        {"DownloadMatrix", [&](const std::string& f) { controller->DownloadMatrix(f); }},
        {"Download12BitMatrix", [&](const std::string& f) { controller->Download12BitMatrix(f); }},
        {"Download16BitMatrix", [&](const std::string& f) { controller->Download16BitMatrix(f); }},
        {"VerifyCalibration", [&](const std::string& f) { controller->VerifyCalibration(f); }},
        {"SetCalvex", [&](const std::string& f) { controller->SetCalvex(f); }},
    };
  }

  CalFiles files;
  calvex::testing::TempFolder folder;
};

TEST_F(FileChecks, AFileCutShortIsRefusedByEveryMemberThatSendsIt) {
  const TestCalFile values;
  // FT12345.dat cut after matrix row 2 read rows FZ to TZ as 0 and was downloaded and verified.
  const std::string afterRow2 =
      Cut(values, After(values, " 0.122000  0.000000  0.000000 \r\n"), "row2.dat");
  const std::string threeEntries =
      Cut(values, After(values, "$\r\n 1.624000 -0.182000  0.097000"), "three.dat");
  for (const auto& [name, send] : Senders()) {
    SCOPED_TRACE(name);
    const std::size_t written = port->Written().size();
    auto e = ErrorOf([&] { send(afterRow2); });
    EXPECT_EQ(e.Number(), errc::kCalFileNotAccepted) << e.Message();
    EXPECT_EQ(e.Description(),
              "Calibration file not accepted: " + afterRow2 +
                  " is incomplete: it lacks the calibration matrix from row FZ on");
    e = ErrorOf([&] { send(threeEntries); });
    EXPECT_NE(e.Description().find("it lacks the calibration matrix from row FX, gauge 2 on"),
              std::string::npos)
        << e.Description();
    EXPECT_EQ(port->Written().size(), written) << "nothing was sent";
  }
}

TEST_F(FileChecks, AFileThatIsNotThereSendsNothing) {
  // The verification switched records to ASCII and line feeds on before it found the file
  // missing, and did not switch them back.
  const std::string missing = folder.File("none.dat");
  for (const auto& [name, send] : Senders()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ErrorOf([&] { send(missing); }).Number(), automation::runtime::kFileNotFound);
  }
  EXPECT_EQ(port->Written(), "");
}

TEST_F(FileChecks, ValuesTheSettingsLinesCannotCarryAreRefusedFirst) {
  struct Case {
    std::string name;
    std::function<void(TestCalFile&)> change;
    std::uint32_t number;
    std::string text;  // a piece of the description
  };
  const Case cases[] = {
      {"counts per force 70000", [](TestCalFile& f) { f.countsPerForce = 70000; },
       errc::kCalFileNotAccepted,
       "the counts per force unit is 70000, which the controller does not take (it takes -32768 "
       "to 32767)"},
      {"counts per torque 40000.4", [](TestCalFile& f) { f.countsPerTorque = 40000.4; },
       errc::kCalFileNotAccepted, "the counts per torque unit is 40000.4"},
      {"rated force 33000", [](TestCalFile& f) { f.maxForce = 33000; }, errc::kCalFileNotAccepted,
       "the rated force is 33000"},
      {"gauges -1", [](TestCalFile& f) { f.numGages = -1; }, errc::kCalFileNotAccepted,
       "the number of gauges is -1, which the controller does not take (it takes 0 to 8)"},
      {"gauges 100", [](TestCalFile& f) { f.numGages = 100; }, errc::kCalFileNotAccepted,
       "the number of gauges is 100"},
      {"tool frame 16", [](TestCalFile& f) { f.toolFrame = 16; },
       automation::runtime::kInvalidArgument,
       "Tool frame 16 cannot take a download: the controller keeps frames 0 to 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestCalFile values;
    c.change(values);
    const std::string file = files.Write(values, "refused.dat");
    for (const auto& [name, send] : Senders()) {
      if (name == "VerifyCalibration" || name == "SetCalvex") continue;  // they send no settings
      SCOPED_TRACE(name);
      auto e = ErrorOf([&] { send(file); });
      EXPECT_EQ(e.Number(), c.number) << e.Message();
      EXPECT_NE(e.Description().find(c.text), std::string::npos) << e.Description();
    }
  }
  EXPECT_EQ(port->Written(), "");
}

}  // namespace
}  // namespace brellix::testing
