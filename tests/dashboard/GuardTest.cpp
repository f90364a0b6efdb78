// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Who may read and who may change: the token, the Host and Origin rule, the writer's claim.
#include <gtest/gtest.h>

#include <set>

#include "Session.h"
#include "dashboard/Listen.h"
#include "dashboard/Token.h"
#include "dashboard/WriterClaim.h"

namespace brellix::cli::dashboard {
namespace {

// Checks the dashboard's access rules as plain calls, with no server or socket. Secrets are made
// and compared, listen addresses are parsed and sorted into loopback, literal and name, and
// HostRule judges the Host and Origin texts of a request. WriterClaim hands one key at a time to a
// page that may make changes, and keeps it while a stream is attached or until a time limit
// passes. The tests hand it the time as a number, so lapses are checked without waiting.
TEST(TokenTest, IsThirtyTwoHexDigitsAndNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string token = RandomToken();
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  // The set folds equal tokens together, so a size of 50 means that none came twice.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(TokenTest, OnlyTheWholeSecretMatches) {
  const std::string secret = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string presented;
    bool matches;
  };
  const Case cases[] = {
      {secret, true},
      {"0123456789abcdef0123456789abcdee", false},  // the last digit differs
      {"1123456789abcdef0123456789abcdef", false},  // the first one
      {"0123456789abcdef", false},                  // a prefix
      {secret + "0", false},                        // longer
      {"", false},
      {"0123456789ABCDEF0123456789ABCDEF", false},  // case counts
  };
  for (const Case& c : cases) EXPECT_EQ(SameSecret(secret, c.presented), c.matches) << c.presented;
  EXPECT_FALSE(SameSecret("", "")) << "no secret is never a match";
}

TEST(ListenTest, ParsesHostAndPort) {
  struct Case {
    std::string text;
    std::string host;
    int port;
  };
  // A text without a port gets 8765, port 0 is accepted as it stands, and the brackets round an
  // IPv6 address are taken off the host.
  const Case cases[] = {
      {"127.0.0.1:8765", "127.0.0.1", 8765}, {"0.0.0.0:0", "0.0.0.0", 0},
      {"[::1]:9000", "::1", 9000},           {"localhost", "localhost", 8765},
      {"bench-pc:80", "bench-pc", 80},
  };
  for (const Case& c : cases) {
    ListenAddress a = ParseListen(c.text);
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
  }
  // An empty host or port is refused, as is a port past 65535 or with trailing text. An IPv6
  // address needs its brackets, since in ::1:8765 nothing tells the port from the address.
  for (std::string bad : {"", ":8765", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:-1",
                          "127.0.0.1:80x", "::1:8765", "[::1"}) {
    EXPECT_THROW(ParseListen(bad), UsageError) << bad;
  }
}

TEST(ListenTest, TellsLoopbackAndAddressesFromNames) {
  for (std::string host : {"127.0.0.1", "127.1.2.3", "::1", "[::1]", "localhost", "LOCALHOST"}) {
    EXPECT_TRUE(IsLoopback(host)) << host;
  }
  for (std::string host : {"0.0.0.0", "192.168.1.5", "::", "bench-pc", "127.0.0.1.example"}) {
    EXPECT_FALSE(IsLoopback(host)) << host;
  }
  EXPECT_TRUE(IsAddressLiteral("10.0.0.1"));
  EXPECT_TRUE(IsAddressLiteral("[fe80::1]"));
  EXPECT_FALSE(IsAddressLiteral("localhost"));
  EXPECT_FALSE(IsAddressLiteral("127.0.0.1.nip.io"));
  // In a URL a colon introduces the port, so an IPv6 address has to go back into brackets.
  EXPECT_EQ(UrlHost("::1"), "[::1]");
  EXPECT_EQ(UrlHost("127.0.0.1"), "127.0.0.1");
}

// A page whose own name was pointed at this machine (DNS rebinding) still sends its name as
// the Host: only addresses, localhost and the name listened on are answered, on our port.
TEST(HostRuleTest, AnswersOnlyToItsOwnNamesOnItsPort) {
  HostRule rule("bench-pc", 8765);
  struct Case {
    std::string host;
    bool allowed;
  };
  const Case cases[] = {
      {"127.0.0.1:8765", true},
      {"localhost:8765", true},
      {"LocalHost:8765", true},
      {"[::1]:8765", true},
      {"192.168.7.20:8765", true},
      {"bench-pc:8765", true},
      {"attacker.example:8765", false},
      {"127.0.0.1.nip.io:8765", false},
      {"127.0.0.1:8766", false},
      {"127.0.0.1", false},  // port 80 by default
      {"", false},
      {"[::1:8765", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rule.HostAllowed(c.host), c.allowed) << c.host;
  // A Host without a port means port 80, so the text refused above for 8765 is right for a rule on
  // 80.
  EXPECT_TRUE(HostRule("127.0.0.1", 80).HostAllowed("127.0.0.1"));
}

TEST(HostRuleTest, TakesChangesOnlyFromItsOwnPage) {
  HostRule rule("127.0.0.1", 8765);
  EXPECT_TRUE(rule.OriginAllowed("", "127.0.0.1:8765")) << "no Origin: not a browser's page";
  EXPECT_TRUE(rule.OriginAllowed("http://127.0.0.1:8765", "127.0.0.1:8765"));
  EXPECT_TRUE(rule.OriginAllowed("http://localhost:8765", "localhost:8765"));
  // Both names would pass as a Host, but the Origin has to name the same host as the request's own
  // Host field.
  EXPECT_FALSE(rule.OriginAllowed("http://localhost:8765", "127.0.0.1:8765"));
  EXPECT_FALSE(rule.OriginAllowed("http://attacker.example", "127.0.0.1:8765"));
  EXPECT_FALSE(rule.OriginAllowed("null", "127.0.0.1:8765"));
  EXPECT_FALSE(rule.OriginAllowed("https://127.0.0.1:8765", "127.0.0.1:8765"));
}

class WriterClaimTest : public ::testing::Test {
 protected:
  // Declared before claim, so the counter is initialised before the callback that increments it
  // can run.
  int changes = 0;
  WriterClaim claim{[this] { ++changes; }, 10.0};
};

TEST_F(WriterClaimTest, TheFirstTabWritesAndTheNextOnlyViews) {
  std::optional<std::string> first = claim.Claim(0.0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 32u);
  EXPECT_TRUE(claim.Attach(*first));
  EXPECT_FALSE(claim.Claim(1.0)) << "a second tab while the first one lives";
  // Far past the limit of 10, which does not count while a stream is attached.
  EXPECT_FALSE(claim.Claim(100.0)) << "however long the first one stays";
  EXPECT_TRUE(claim.IsWriter(*first, 100.0));
  EXPECT_FALSE(claim.IsWriter("", 100.0));
  EXPECT_FALSE(claim.IsWriter(std::string(32, '0'), 100.0));
  EXPECT_GE(changes, 2);
}

TEST_F(WriterClaimTest, TheClaimEndsWithTheWritersLastStream) {
  std::string key = *claim.Claim(0.0);
  ASSERT_TRUE(claim.Attach(key));
  ASSERT_TRUE(claim.Attach(key));  // the same tab reconnected before the old stream closed
  // Streams are counted per claim: two were attached, so the first close leaves one and the claim
  // holds. The second ends it at once, well before the limit of 10.
  claim.Detach(key);
  EXPECT_TRUE(claim.Held(1.0));
  claim.Detach(key);
  EXPECT_FALSE(claim.Held(1.0));
  EXPECT_FALSE(claim.IsWriter(key, 1.0));
  EXPECT_FALSE(claim.Attach(key)) << "a key that lost its claim does not get it back";
  std::optional<std::string> next = claim.Claim(2.0);
  ASSERT_TRUE(next);
  EXPECT_NE(*next, key);
  // The new claim has no stream of its own yet, so a close that ignored the key could end the
  // wrong claim.
  claim.Detach(key);  // a late close of the old tab's stream changes nothing
  EXPECT_TRUE(claim.Held(2.0));
}

TEST_F(WriterClaimTest, AClaimThatNeverOpensAStreamLapses) {
  std::string key = *claim.Claim(0.0);
  EXPECT_TRUE(claim.IsWriter(key, 9.9));
  EXPECT_FALSE(claim.Claim(9.9));
  // The limit itself is already too late: the key is good at 9.9 and gone at 10.0, when another
  // claim succeeds.
  EXPECT_FALSE(claim.IsWriter(key, 10.0));
  EXPECT_TRUE(claim.Claim(10.0));
}

TEST_F(WriterClaimTest, OnlyTheWriterGivesTheClaimBack) {
  std::string key = *claim.Claim(0.0);
  ASSERT_TRUE(claim.Attach(key));
  EXPECT_FALSE(claim.Release(std::string(32, 'a')));
  EXPECT_TRUE(claim.Held(1.0));
  // Giving the claim back frees it at once, although the writer's stream is still attached.
  EXPECT_TRUE(claim.Release(key));
  EXPECT_FALSE(claim.Held(1.0));
  EXPECT_TRUE(claim.Claim(1.0));
}

}  // namespace
}  // namespace brellix::cli::dashboard
