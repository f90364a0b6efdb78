// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Who gets in and who is kept: the printed link traded once for a session, the connections of
// strangers capped while the page's are kept, and the header fields the two are read from.
#include <gtest/gtest.h>

#include <set>

#include "dashboard/AccessKeys.h"
#include "dashboard/ConnectionBudget.h"
#include "dashboard/Http.h"

namespace brellix::cli::dashboard {
namespace {

using Trade = AccessKeys::Trade;

TEST(AccessKeysTest, ALinkIsTradedForASessionOnce) {
  AccessKeys keys;
  const std::string link = keys.NewLink();
  EXPECT_FALSE(keys.IsSession(link)) << "a link is no session";
  const AccessKeys::Traded traded = keys.TradeLink(link);
  ASSERT_EQ(traded.outcome, Trade::kTraded);
  EXPECT_EQ(traded.session.size(), 32u);
  EXPECT_NE(traded.session, link);
  EXPECT_TRUE(keys.IsSession(traded.session));
  // Used again, it opens nothing, and says it was spent rather than never made.
  const AccessKeys::Traded again = keys.TradeLink(link);
  EXPECT_EQ(again.outcome, Trade::kSpent);
  EXPECT_TRUE(again.session.empty());
  EXPECT_FALSE(keys.IsSession(link));
  struct Case {
    std::string presented;
    Trade outcome;
  };
  const Case strangers[] = {
      {"", Trade::kUnknown},
      {std::string(32, '0'), Trade::kUnknown},
      {traded.session, Trade::kUnknown},  // a session is no link either
      {link.substr(0, 31), Trade::kUnknown},
  };
  for (const Case& c : strangers) EXPECT_EQ(keys.TradeLink(c.presented).outcome, c.outcome);
  EXPECT_FALSE(keys.IsSession(""));
}

TEST(AccessKeysTest, EachLinkOpensItsOwnSessionAndTheOldestLinksLapse) {
  AccessKeys keys;
  std::vector<std::string> links;
  for (std::size_t i = 0; i < AccessKeys::kOpenLinks + 2; ++i) links.push_back(keys.NewLink());
  EXPECT_EQ(std::set<std::string>(links.begin(), links.end()).size(), links.size());
  // The two made first lapsed when more than kOpenLinks waited; the rest still open a session.
  EXPECT_EQ(keys.TradeLink(links[0]).outcome, Trade::kUnknown);
  EXPECT_EQ(keys.TradeLink(links[1]).outcome, Trade::kUnknown);
  std::set<std::string> sessions;
  for (std::size_t i = 2; i < links.size(); ++i) {
    const AccessKeys::Traded traded = keys.TradeLink(links[i]);
    ASSERT_EQ(traded.outcome, Trade::kTraded) << i;
    sessions.insert(traded.session);
  }
  EXPECT_EQ(sessions.size(), AccessKeys::kOpenLinks);
  for (const std::string& session : sessions) EXPECT_TRUE(keys.IsSession(session));
}

TEST(AccessKeysTest, TheOldestSessionEndsPastTheirNumber) {
  AccessKeys keys;
  std::vector<std::string> sessions;
  for (std::size_t i = 0; i < AccessKeys::kSessions + 1; ++i) {
    sessions.push_back(keys.TradeLink(keys.NewLink()).session);
  }
  EXPECT_FALSE(keys.IsSession(sessions.front()));
  EXPECT_TRUE(keys.IsSession(sessions[1]));
  EXPECT_TRUE(keys.IsSession(sessions.back()));
}

ConnectionBudget::Limits SmallLimits() {
  ConnectionBudget::Limits limits;
  limits.unprovenPerPeer = 2;
  limits.unproven = 3;
  limits.burst = 5;
  limits.proven = 2;
  limits.graceSeconds = 0.5;
  return limits;
}

TEST(ConnectionBudgetTest, AStrangerPastItsShareLosesItsOldestConnection) {
  ConnectionBudget budget(SmallLimits());
  const auto a1 = budget.Admit("10.0.0.1", 0.0);
  const auto a2 = budget.Admit("10.0.0.1", 0.1);
  ASSERT_TRUE(a1.id && a2.id);
  EXPECT_FALSE(a1.evict || a2.evict);
  // Its third, once the first is past the grace period, costs it the first.
  const auto a3 = budget.Admit("10.0.0.1", 1.0);
  ASSERT_NE(a3.id, 0u);
  EXPECT_EQ(a3.evict, a1.id);
  EXPECT_EQ(budget.Unproven(), 2u);
  // Another client still gets in, and the full house is made room for at the cost of the
  // client that holds the most.
  const auto b1 = budget.Admit("10.0.0.2", 1.1);
  ASSERT_NE(b1.id, 0u);
  EXPECT_FALSE(b1.evict);
  const auto c1 = budget.Admit("10.0.0.3", 2.0);
  ASSERT_NE(c1.id, 0u);
  EXPECT_EQ(c1.evict, a2.id);
}

TEST(ConnectionBudgetTest, ABurstIsLetInUpToItsLimitThenRefused) {
  ConnectionBudget budget(SmallLimits());
  std::vector<std::uint64_t> ids;
  // Five at one instant: none is old enough to be closed for another, so the cap of three is
  // passed up to the burst limit of five; the sixth is refused.
  for (int i = 0; i < 5; ++i) {
    const auto admitted = budget.Admit("10.0.0." + std::to_string(i), 0.0);
    ASSERT_NE(admitted.id, 0u) << i;
    EXPECT_FALSE(admitted.evict) << i;
    ids.push_back(admitted.id);
  }
  EXPECT_EQ(budget.Admit("10.0.0.9", 0.1).id, 0u);
  // Past the grace period, the oldest make room again.
  const auto later = budget.Admit("10.0.0.9", 1.0);
  ASSERT_NE(later.id, 0u);
  EXPECT_EQ(later.evict, ids.front());
}

TEST(ConnectionBudgetTest, ThePagesConnectionsAreNeverClosedForOthers) {
  ConnectionBudget budget(SmallLimits());
  const auto page = budget.Admit("127.0.0.1", 0.0);
  ASSERT_TRUE(budget.Prove(page.id));
  EXPECT_EQ((std::pair{budget.Unproven(), budget.Proven()}),
            (std::pair<std::size_t, std::size_t>{0, 1}));
  std::set<std::uint64_t> evicted;
  for (int i = 0; i < 50; ++i) {
    const auto stranger = budget.Admit("127.0.0.1", 1.0 + i);
    if (stranger.evict) evicted.insert(*stranger.evict);
  }
  EXPECT_FALSE(evicted.count(page.id));
  EXPECT_TRUE(budget.Prove(page.id)) << "proving it again changes nothing";
  // The page's own are capped too: past the cap a newly proven one is not kept.
  const auto second = budget.Admit("127.0.0.1", 100.0);
  const auto third = budget.Admit("127.0.0.1", 100.0);
  EXPECT_TRUE(budget.Prove(second.id));
  EXPECT_FALSE(budget.Prove(third.id));
  budget.Remove(page.id);
  EXPECT_TRUE(budget.Prove(third.id));
  EXPECT_EQ(budget.Proven(), 2u);
}

TEST(HttpFieldsTest, QueriesAreDecoded) {
  struct Case {
    std::string query;
    std::vector<std::pair<std::string, std::string>> pairs;
  };
  const Case cases[] = {
      {"", {}},
      {"a=1&b=x%20y", {{"a", "1"}, {"b", "x y"}}},
      {"name=sample-frequency&value=250", {{"name", "sample-frequency"}, {"value", "250"}}},
      {"v=a+b%2Bc", {{"v", "a b+c"}}},
      {"flag&&k=", {{"flag", ""}, {"k", ""}}},
      {"bad=%zz%4", {{"bad", "%zz%4"}}},  // not an escape: kept as it came
      {"nul=%00x", {{"nul", std::string("\0x", 2)}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseQuery(c.query), c.pairs) << c.query;
}

TEST(HttpFieldsTest, ACookieIsFoundByItsWholeName) {
  struct Case {
    std::string header;
    std::string name;
    std::string value;
  };
  const Case cases[] = {
      {"brellix_session_8765=abc", "brellix_session_8765", "abc"},
      {"x=1; brellix_session_8765=abc; y=2", "brellix_session_8765", "abc"},
      {"brellix_session_87650=abc", "brellix_session_8765", ""},  // another port's
      {"other_brellix_session_8765=abc", "brellix_session_8765", ""},
      {"  brellix_session_8765 = abc ", "brellix_session_8765", "abc"},
      {"", "brellix_session_8765", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieValue(c.header, c.name), c.value) << c.header;
}

TEST(HttpFieldsTest, HeadersAreFoundWhateverTheirCase) {
  HttpRequest request;
  request.headers = {{"host", "127.0.0.1:8765"}, {"X-BRELLIX-WRITER", "k"}, {"Host", "second"}};
  request.query = {{"seconds", "60"}};
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:8765") << "the first of that name";
  EXPECT_EQ(request.Header("X-Brellix-Writer"), "k");
  EXPECT_EQ(request.Header("Origin"), "");
  EXPECT_EQ(request.Param("seconds"), "60");
  EXPECT_FALSE(request.Param("Seconds"));
  EXPECT_FALSE(request.HasBody());
  request.contentLength = 0;
  EXPECT_FALSE(request.HasBody());
  request.contentLength = 1;
  EXPECT_TRUE(request.HasBody());
  request.contentLength.reset();
  request.chunked = true;
  EXPECT_TRUE(request.HasBody());
}

}  // namespace
}  // namespace brellix::cli::dashboard
