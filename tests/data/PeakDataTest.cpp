// The peaks as a part of their own: what they ask of the controller's line (the command
// transaction and the form of records now) and what they keep between queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "automation/Error.h"
#include "data/PeakData.h"

namespace brellix::testing {
namespace {

TEST(PeakData, ReadsEachAnswerInTheFormRecordsHaveAndKeepsItForTheReadsAfter) {
  std::vector<std::string> sent;
  std::string answer;
  bool binary = false;
  data::PeakData peaks({[&](const std::string& command) {
                          sent.push_back(command);
                          return answer;
                        },
                        [&] { return binary; }});
  struct Case {
    bool binary;
    std::string answer;
    std::int32_t minFx, maxTz;
  };
  // Binary peaks: two bytes and a separator each, high byte first.
  auto fields = [](std::vector<std::string> bytes) {
    std::string text;
    for (const std::string& b : bytes) text += b + ",";
    return text;
  };
  const std::string zero(2, '\0');
  const std::string minFx = "\xFC\x18";  // -1000
  const std::string maxTz = "\x17\x70";  // 6000
  const Case cases[] = {
      {false, "QP\r\x06Min,-5,0,0,0,0,3\r\nMax,7,0,0,0,0,9\r\n\x06\r\n>", -5, 9},
      {true,
       "QP\r\x06Min," + fields({minFx, zero, zero, zero, zero, zero}) + "\r\nMax," +
           fields({zero, zero, zero, zero, zero, maxTz}) + "\r\n\x06\r\n>",
       -1000, 6000},
  };
  for (const auto& c : cases) {
    binary = c.binary;
    answer = c.answer;
    sent.clear();
    EXPECT_EQ(peaks.PeakFTData(data::kMinFx, true), c.minFx) << c.binary;
    // The form is asked when the answer is read: records that change form later change nothing
    // of what was read.
    binary = !c.binary;
    EXPECT_EQ(peaks.PeakFTData(data::kMaxTz, false), c.maxTz) << c.binary;
    EXPECT_EQ(sent, std::vector<std::string>{"QP"});
  }
  for (std::int16_t index : {0, 13}) {
    EXPECT_EQ(ErrorOf([&] { peaks.PeakFTData(index, false); }).Number(),
              automation::runtime::kSubscriptOutOfRange)
        << index;
  }
  sent.clear();
  peaks.ClearPeaks();
  EXPECT_EQ(sent, std::vector<std::string>{"SC"});
  EXPECT_EQ(peaks.PeakFTData(data::kMaxTz, false), 6000) << "clearing keeps what was read";
}

}  // namespace
}  // namespace brellix::testing
