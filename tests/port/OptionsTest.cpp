// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "link/DeviceBackend.h"
#include "link/LineSettings.h"
#include "link/TcpBackend.h"

namespace brellix {
namespace {

struct GoodOptions {
  const char* options;
  int baud;
  speed_t speed;
  char parity;
  int dataBits;
  StopBits stopBits;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it a failing case would be printed as raw bytes.
void PrintTo(const GoodOptions& c, std::ostream* os) {
  *os << '"' << c.options << '"';
}

class GoodOptionsTest : public ::testing::TestWithParam<GoodOptions> {};

TEST_P(GoodOptionsTest, GivesTheLineSettings) {
  const GoodOptions& c = GetParam();
  auto settings = ParseLineSettings(c.options);
  // Has to stop the test here, since the lines below dereference the optional.
  ASSERT_TRUE(settings) << '"' << c.options << '"';
  EXPECT_EQ(settings->baud, c.baud);
  EXPECT_EQ(settings->speed, c.speed);
  EXPECT_EQ(settings->parity, c.parity);
  EXPECT_EQ(settings->dataBits, c.dataBits);
  EXPECT_EQ(settings->stopBits, c.stopBits);
}

// The empty text gives the same settings as "9600,n,8,1". " 4800 , m , 5 , 1 " shows that blanks
// around a field are dropped, and "E" that parity letters come out in lower case.
INSTANTIATE_TEST_SUITE_P(
    Options, GoodOptionsTest,
    ::testing::Values(GoodOptions{"", 9600, B9600, 'n', 8, StopBits::kOne},
                      GoodOptions{"9600,n,8,1", 9600, B9600, 'n', 8, StopBits::kOne},
                      GoodOptions{"19200,E,7,2", 19200, B19200, 'e', 7, StopBits::kTwo},
                      GoodOptions{"115200,o,8,1.5", 115200, B115200, 'o', 8, StopBits::kOneAndHalf},
                      GoodOptions{" 4800 , m , 5 , 1 ", 4800, B4800, 'm', 5, StopBits::kOne},
                      GoodOptions{"300,S,6,2", 300, B300, 's', 6, StopBits::kTwo},
                      GoodOptions{"50,n,8,1", 50, B50, 'n', 8, StopBits::kOne},
                      GoodOptions{"230400,n,8,1", 230400, B230400, 'n', 8, StopBits::kOne}));

class BadOptionsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadOptionsTest, AreRefused) {
  EXPECT_FALSE(ParseLineSettings(GetParam())) << GetParam();
  // And the refusal names the options and says how they read.
  std::string why;
  EXPECT_FALSE(ParseLineSettings(GetParam(), &why));
  // rfind with position 0 can match only at the very start, so this is a prefix test: the result
  // is 0 when the reason opens with these words and npos otherwise.
  EXPECT_EQ(why.rfind("The line settings \"" + std::string(GetParam()) + "\" are wrong: ", 0), 0u)
      << why;
  EXPECT_NE(why.find("(they read baud,parity,data bits,stop bits, e.g. 9600,n,8,1)."),
            std::string::npos)
      << why;
}

TEST(BadOptions, NameTheFieldThatIsWrong) {
  const struct {
    const char* options;
    const char* field;
  } cases[] = {
      {"9600,n,8", "there are 3 fields where 4 belong"},
      {"fast,n,8,1", "the baud rate \"fast\" is not a number"},
      {"9601,n,8,1", "the baud rate 9601 is not one a serial line here can take"},
      {"9600,q,8,1", "the parity \"q\" is not n, e, o, m or s"},
      {"9600,no,8,1", "the parity \"no\" is not n, e, o, m or s"},
      {"9600,n,4,1", "the data bits \"4\" are not 5, 6, 7 or 8"},
      {"9600,n,8,0", "the stop bits \"0\" are not 1, 1.5 or 2"},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so a reason left by the row before cannot satisfy the search.
    std::string why;
    EXPECT_FALSE(ParseLineSettings(c.options, &why)) << c.options;
    EXPECT_NE(why.find(c.field), std::string::npos) << c.options << ": " << why;
  }
}

// Near misses matter most here: "9600,n,8,1," has a fifth, empty field, "1.0" is refused although
// it equals 1, and "15" is 1.5 without its point.
INSTANTIATE_TEST_SUITE_P(Options, BadOptionsTest,
                         ::testing::Values("9600", "9600,n,8", "9600,n,8,1,", "9600,n,8,1,x",
                                           ",n,8,1", "9601,n,8,1", "0,n,8,1", "-9600,n,8,1",
                                           "+9600,n,8,1", "9600.0,n,8,1", "abc,n,8,1",
                                           "99999999999,n,8,1", "9600,,8,1", "9600,x,8,1",
                                           "9600,nn,8,1", "9600,n,4,1", "9600,n,9,1", "9600,n,8,0",
                                           "9600,n,8,3", "9600,n,8,1.0", "9600,n,8,15",
                                           "9600;n;8;1"));

struct TermiosCase {
  const char* options;
  tcflag_t dataSize;
  tcflag_t parityFlags;  // of PARENB | PARODD | CMSPAR
  // Also true for 1.5 stop bits, as in the "1200,m,5,1.5" row: termios has the single flag CSTOPB
  // for anything longer than one.
  bool twoStopBits;
};

void PrintTo(const TermiosCase& c, std::ostream* os) {
  *os << '"' << c.options << '"';
}

class ConfigureTermiosTest : public ::testing::TestWithParam<TermiosCase> {};

// Starts from a line with every flag raised, so each one the raw line must not have shows up.
TEST_P(ConfigureTermiosTest, MakesARawLineWithTheSettings) {
  const TermiosCase& c = GetParam();
  termios t;
  std::memset(&t, 0xFF, sizeof t);
  // Dereferenced unchecked, so the table may hold only options that parse.
  ConfigureTermios(t, *ParseLineSettings(c.options));

  EXPECT_EQ(t.c_cflag & CSIZE, c.dataSize);
  // Comparing all three bits at once also catches one left raised: space parity is PARENB and
  // CMSPAR, and PARODD on top would make it mark.
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
  EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopBits);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  // Any of these would change, drop or act on received bytes, for example ICRNL turning CR into LF
  // or IXON swallowing XON and XOFF.
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK |
                         IGNBRK | BRKINT),
            0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  // With one byte as the minimum and no timer, a blocking read returns as soon as anything has
  // come.
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  auto speed = ParseLineSettings(c.options)->speed;
  EXPECT_EQ(cfgetispeed(&t), speed);
  EXPECT_EQ(cfgetospeed(&t), speed);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ConfigureTermiosTest,
    ::testing::Values(TermiosCase{"9600,n,8,1", CS8, 0, false},
                      TermiosCase{"19200,e,7,1", CS7, PARENB, false},
                      TermiosCase{"38400,o,6,2", CS6, PARENB | PARODD, true},
                      TermiosCase{"1200,m,5,1.5", CS5, PARENB | PARODD | CMSPAR, true},
                      TermiosCase{"57600,s,8,1", CS8, PARENB | CMSPAR, false}));

struct TcpName {
  const char* name;
  std::optional<TcpAddress> address;
};

void PrintTo(const TcpName& c, std::ostream* os) {
  *os << '"' << c.name << '"';
}

class TcpNameTest : public ::testing::TestWithParam<TcpName> {};

TEST_P(TcpNameTest, SplitsHostAndPortOrRefuses) {
  const TcpName& c = GetParam();
  auto address = ParseTcpName(c.name);
  // Compared first, so a name wrongly accepted fails as surely as one wrongly refused, and the
  // expected address is present whenever the parsed one is.
  ASSERT_EQ(address.has_value(), c.address.has_value()) << c.name;
  if (address) {
    EXPECT_EQ(address->host, c.address->host);
    EXPECT_EQ(address->port, c.address->port);
  }
}

// Ports run from 1 to 65535, so 0 and 65536 are refused. An IPv6 host needs brackets, which are
// stripped: "[::1]:65535" gives host "::1", while "::1:4001" is refused.
INSTANTIATE_TEST_SUITE_P(
    Names, TcpNameTest,
    ::testing::Values(
        TcpName{"tcp://localhost:4001", TcpAddress{"localhost", "4001"}},
        TcpName{"tcp://127.0.0.1:1", TcpAddress{"127.0.0.1", "1"}},
        TcpName{"tcp://[::1]:65535", TcpAddress{"::1", "65535"}}, TcpName{"tcp://", std::nullopt},
        TcpName{"tcp://host", std::nullopt}, TcpName{"tcp://host:", std::nullopt},
        TcpName{"tcp://:4001", std::nullopt}, TcpName{"tcp://host:0", std::nullopt},
        TcpName{"tcp://host:65536", std::nullopt}, TcpName{"tcp://host:040001", std::nullopt},
        TcpName{"tcp://host:40a1", std::nullopt}, TcpName{"tcp://host:+401", std::nullopt},
        TcpName{"tcp://host:4001/x", std::nullopt}, TcpName{"tcp://::1:4001", std::nullopt},
        TcpName{"tcp://[::1]4001", std::nullopt}, TcpName{"tcp://[::1:4001", std::nullopt},
        TcpName{"tcp://[]:4001", std::nullopt}, TcpName{"udp://host:4001", std::nullopt},
        TcpName{"tcp:/host:4001", std::nullopt}));

}  // namespace
}  // namespace brellix
