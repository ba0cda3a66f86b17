#include <gmock/gmock.h>

#include <algorithm>
#include <map>

#include "core/values/Base64.h"
#include "relay/ClientMessage.h"
#include "relay/push/PushEncryption.h"
#include "relay/push/PushMessage.h"
#include "relay/push/PushQueue.h"
#include "relay/push/PushSender.h"
#include "relay/push/PushServices.h"
#include "relay/push/PushVerdict.h"
#include "relay/push/VAPID.h"
#include "tests/support/Hex.h"
#include "tests/support/TemporaryFolder.h"

namespace orvik::relay {
namespace {

using namespace std::chrono_literals;
namespace ip = boost::asio::ip;

/// RFC 8291, appendix A.
constexpr std::string_view receiver =
    "BCVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcxaOzi6-AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4";
constexpr std::string_view secret = "BTBZMqHH6r4Tts7J_aSIgg";

Bytes decoded(std::string_view text) { return bytesFromBase64URL(text).value(); }

template <std::size_t size>
std::array<std::uint8_t, size> filled(std::string_view text) {
  std::array<std::uint8_t, size> bytes{};
  std::ranges::copy(decoded(text), bytes.begin());
  return bytes;
}

/// A private key in the form of RFC 5915, which has nothing but the number.
P256Key keyOf(std::string_view number) {
  Bytes der = test::hex("30310201010420");
  const Bytes digits = decoded(number);
  der.insert(der.end(), digits.begin(), digits.end());
  const Bytes curve = test::hex("a00a06082a8648ce3d030107");
  der.insert(der.end(), curve.begin(), curve.end());
  return P256Key::fromPEM("-----BEGIN EC PRIVATE KEY-----\n" + base64(der) +
                          "\n-----END EC PRIVATE KEY-----\n");
}

TEST(PushEncryption, GivesTheExampleOfTheStandard) {
  const Subscription to{.endpoint = {}, .key = filled<65>(receiver), .secret = filled<16>(secret)};
  const std::string body = PushEncryption::encrypt(
      "When I grow up, I want to be a watermelon", to,
      keyOf("yfWPiYE-n46HLnH0KqZOF1fJJU3MYrct3AELtAQ-oRw"), filled<16>("DGv6ra1nlYgDCS1FRnbzlw"));
  EXPECT_EQ(base64URL(bytesOf(body)),
            "DGv6ra1nlYgDCS1FRnbzlwAAEABBBP4z9KsN6nGRTbVYI_c7VJSPQTBtkgcy27mlmlMoZIIgDll6e3vCYLoc"
            "InmYWAmS6TlzAC8wEqKK6PBru3jl7A_yl95bQpu6cVPTpK4Mqgkf1CXztLVBSt2Ks3oZwbuwXPXLWyouBWLV"
            "WGNWQexSgSxsj_Qulcy4a-fN");
  // The longest text fills what a push service takes, and one more is refused.
  const std::string longest(PushEncryption::longestText, 'x');
  EXPECT_EQ(PushEncryption::encrypt(longest, to).size(), 4096U);
  EXPECT_NE(PushEncryption::encrypt(longest, to), PushEncryption::encrypt(longest, to));
  EXPECT_THROW(static_cast<void>(PushEncryption::encrypt(longest + "x", to)), P256Key::Unusable);
}

TEST(PushMessage, LeavesOutAnEnvelopeThatDoesNotFit) {
  const auto message = [](std::size_t size) {
    return pushMessage({.number = 7, .envelope = framedText(std::string(size, '"'))});
  };
  std::size_t size = 1;
  for (; message(size).find("envelope") != std::string::npos; ++size) {
    ASSERT_LE(message(size).size(), PushEncryption::longestText);
  }
  // A quotation mark takes two bytes.
  EXPECT_GE(message(size - 1).size(), PushEncryption::longestText - 1);
}

TEST(VAPID, KeepsItsKeyAndItsTokens) {
  const test::TemporaryFolder folder;
  const auto file = folder.path / "state" / "push-key.pem";
  const P256Key::Public key = VAPID::keptIn(file.parent_path()).publicKey();
  EXPECT_EQ(VAPID::keptIn(file.parent_path()).publicKey(), key);
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  VAPID vapid(VAPID::keptIn(file.parent_path()), "mailto:a@b.example");
  const Clock::UnixTime now(1'800'000'000s);
  const std::string token = vapid.authorization("https://a.example", now);
  EXPECT_NE(vapid.authorization("https://b.example", now), token);
  EXPECT_EQ(vapid.authorization("https://a.example", now + 6h - 1s), token);
  EXPECT_NE(vapid.authorization("https://a.example", now + 6h), token);
  const std::string early = vapid.authorization("https://a.example", now - 12h);
  EXPECT_THAT(early, testing::StartsWith("vapid t="));
  const std::string claims = early.substr(early.find('.') + 1, early.rfind('.') - early.find('.'));
  EXPECT_EQ(textOf(decoded(claims.substr(0, claims.find('.')))),
            R"({"aud":"https://a.example","exp":1800000000,"sub":"mailto:a@b.example"})");
  EXPECT_THROW(static_cast<void>(VAPID::keptIn(folder.write("push-key.pem", "x").parent_path())),
               std::runtime_error);
  for (const auto& [subject, isOne] :
       std::vector<std::pair<std::string, bool>>{{"mailto:a@b", true},
                                                 {"https://a", true},
                                                 {"mailto:", false},
                                                 {"mailto:a", false},
                                                 {"https://", false},
                                                 {"http://a", false},
                                                 {"mailto:a@b\n", false},
                                                 {"", false}}) {
    EXPECT_EQ(VAPID::isSubject(subject), isOne) << subject;
  }
}

TEST(Subscribe, TakesNothingButASubscription) {
  const auto subscribe = [](std::string_view endpoint, std::string_view key,
                            std::string_view auth) {
    const std::string message = R"({"subscribe":{"endpoint":")" + std::string(endpoint) +
                                R"(","p256dh":")" + std::string(key) + R"(","auth":")" +
                                std::string(auth) + R"("}})";
    return Subscribe::in(message, 1024).value().subscription.has_value();
  };
  EXPECT_TRUE(subscribe("https://a.example/x?y=%20", receiver, secret));
  for (const std::string& endpoint :
       {std::string("a.example"), std::string(), std::string("http://a.example/"),
        std::string("https:///x"), std::string("https://u@a.example/"),
        std::string("https://u:p@a.example/"), std::string("https://a.example/#f"),
        std::string("https://a.example:0/"), std::string("https://a.example:65536/"),
        std::string("https://a%2eexample/"), std::string("https://a.example\\\\@b/"),
        std::string("https://a.example/ x"), std::string("https://ä.example/"),
        "https://a.example/" + std::string(1024, 'x'), std::string(1'000'000, 'x')}) {
    EXPECT_FALSE(subscribe(endpoint, receiver, secret)) << endpoint.substr(0, 40);
  }
  // Not on the curve, compressed, infinity, too long; a secret of 15 and 17 bytes.
  std::string off(receiver);
  off[40] = off[40] == 'A' ? 'B' : 'A';
  for (const std::string& key : {off, std::string("AhVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcx"),
                                 std::string("AA"), std::string(receiver) + "AA", std::string()}) {
    EXPECT_FALSE(subscribe("https://a.example/", key, secret)) << key;
  }
  for (const char* auth : {"BTBZMqHH6r4Tts7J_aSI", "BTBZMqHH6r4Tts7J_aSIggA", "", "=="}) {
    EXPECT_FALSE(subscribe("https://a.example/", receiver, auth)) << auth;
  }
  for (const char* other :
       {"", "{", "[]", R"({"subscribe":1})", R"({"subscribe":{"endpoint":1}})"}) {
    const auto said = Subscribe::in(other, 1024);
    EXPECT_FALSE(said && said->subscription) << other;
  }
}

TEST(PushServices, AreThoseThatAreNamed) {
  const PushServices services({"a.example", "*.b.example", "localhost:8443", "[::1]:1"});
  const auto found = [&services](const char* url) {
    const auto endpoint = Endpoint::of(url, 100);
    return endpoint ? services.find(*endpoint) : std::nullopt;
  };
  EXPECT_EQ(found("https://A.Example/x"), 0U);
  EXPECT_EQ(found("https://a.example:443/"), 0U);
  EXPECT_EQ(found("https://x.y.b.example/"), 1U);
  EXPECT_EQ(found("https://localhost:8443/"), 2U);
  EXPECT_EQ(found("https://[::1]:1/"), 3U);
  for (const char* other :
       {"https://a.example:444/", "https://x.a.example/", "https://b.example/",
        "https://xb.example/", "https://a.example./", "https://localhost/", "https://127.0.0.1/",
        "https://[::1]/", "https://2130706433/", "https://10.0.0.1/", "https://a.example.evil/"}) {
    EXPECT_EQ(found(other), std::nullopt) << other;
  }
  EXPECT_FALSE(services.mayBeLocal(0) || services.mayBeLocal(1));
  EXPECT_TRUE(services.mayBeLocal(2));
  for (const char* name : {"", "*", "*.", "https://a", "a/b", "*.a:1", "a:x", "a b", "u@a"}) {
    EXPECT_THROW(PushServices({name}), std::runtime_error) << name;
  }
}

TEST(PushServices, KnowTheInternetByItsAddresses) {
  for (const char* address : {"8.8.8.8", "100.63.255.255", "172.32.0.1", "2600::1",
                              "64:ff9b::808:808", "::ffff:8.8.8.8"}) {
    EXPECT_TRUE(isPublic(ip::make_address(address))) << address;
  }
  for (const char* address : {"0.0.0.0",
                              "10.1.2.3",
                              "100.64.0.1",
                              "127.0.0.1",
                              "127.255.255.255",
                              "169.254.169.254",
                              "172.16.0.1",
                              "172.31.255.255",
                              "192.168.0.1",
                              "198.18.0.1",
                              "224.0.0.1",
                              "255.255.255.255",
                              "::",
                              "::1",
                              "::ffff:127.0.0.1",
                              "::ffff:10.0.0.1",
                              "64:ff9b::7f00:1",
                              "64:ff9b::a00:1",
                              "fc00::1",
                              "fd12::1",
                              "fe80::1",
                              "fec0::1",
                              "ff02::1",
                              "2001:db8::1",
                              "2002:7f00:1::",
                              "2001::1",
                              "::7f00:1"}) {
    EXPECT_FALSE(isPublic(ip::make_address(address))) << address;
  }
}

TEST(PushVerdict, TriesAgainWhatMayPass) {
  using Kind = PushVerdict::Kind;
  using enum PushFailure;
  const Limits limits;
  struct Row {
    PushAnswer answer;
    int attempts;
    Clock::Duration age;
    PushVerdict verdict;
  };
  for (const Row& row : std::vector<Row>{{{201}, 1, 0s, {}},
                                         {{299}, 5, 2h, {}},
                                         {{404}, 1, 0s, {Kind::failed, gone}},
                                         {{410}, 1, 0s, {Kind::failed, gone}},
                                         {{307}, 1, 0s, {Kind::failed, refused}},
                                         {{400, 5s}, 1, 0s, {Kind::failed, refused}},
                                         {{0, {}, true}, 1, 0s, {Kind::failed, forbiddenAddress}},
                                         {{0}, 1, 0s, {Kind::again, count, 2s}},
                                         {{500}, 2, 0s, {Kind::again, count, 8s}},
                                         {{429}, 4, 0s, {Kind::again, count, 128s}},
                                         {{429, 60s}, 1, 0s, {Kind::again, count, 60s}},
                                         {{503, 0s}, 1, 0s, {Kind::again, count, 2s}},
                                         {{0}, 5, 0s, {Kind::failed, noAnswer}},
                                         {{429}, 5, 0s, {Kind::failed, busy}},
                                         {{599}, 5, 0s, {Kind::failed, serviceError}},
                                         {{429, 60s}, 1, 59min - 1s, {Kind::again, count, 60s}},
                                         {{429, 60s}, 1, 59min, {Kind::failed, busy}},
                                         {{429, 86400s * 365}, 1, 0s, {Kind::failed, busy}}}) {
    EXPECT_TRUE(PushVerdict::on(row.answer, row.attempts, row.age, limits) == row.verdict)
        << row.answer.status << " after " << row.attempts;
  }
  EXPECT_EQ(PushVerdict::pauseOf({503, 60s}, limits), Clock::Duration(60s));
  EXPECT_EQ(PushVerdict::pauseOf({503, 86400s * 365}, limits), limits.pushAge);
  EXPECT_EQ(PushVerdict::pauseOf({429, 60s}, limits), Clock::Duration()) << "of one phone";
}

/// Adds and takes pushes by their names: phone, then number, then topic.
struct QueueStage {
  QueueStage() {
    limits.pushesUnderWay = 2;
    limits.allPushesUnderWay = 3;
    limits.pushesWaiting = limits.pushesWaitingPerMac = 3;
    limits.allPushesWaiting = 5;
  }
  bool add(const std::string& origin, const std::string& phone, std::uint64_t number,
           const std::string& topic = {}, std::uint8_t mac = 0) {
    PushedAlert alert{.number = number, .envelope = framedText("e"), .topic = topic};
    alert.mac.fill(mac);
    return queue.add({.alert = std::make_shared<const PushedAlert>(alert),
                      .to = {.endpoint = phone},
                      .origin = origin,
                      .isListed = !origin.starts_with("any"),
                      .arrived = now});
  }
  /// Takes the next, which is under way by its name.
  std::string next(Clock::Duration later = 0s) {
    auto push = queue.next(now + later);
    const std::string name =
        push ? push->to.endpoint + std::to_string(push->alert->number) : std::string();
    if (push) {
      underWay[name] = *std::move(push);
    }
    return name;
  }
  std::string nexts(int count) {
    std::string names;
    for (int i = 0; i < count; ++i) {
      names += next();
    }
    return names;
  }
  void ended(const std::string& name) { queue.ended(underWay.at(name), now); }
  void again(const std::string& name, Clock::Duration later) {
    queue.again(underWay.at(name), now + later);
  }
  void forget(const std::string& origin, const std::string& phone, std::uint8_t mac = 0) {
    Identifier identifier;
    identifier.fill(mac);
    queue.forget(identifier, origin, phone);
  }

  Limits limits;
  PushQueue queue{limits};
  const Instant now{1h};
  std::map<std::string, Push> underWay;
};

TEST(PushQueue, GivesEachOriginAndMacItsOwnTurnsAndRoom) {
  QueueStage stage;
  EXPECT_TRUE(stage.add("dead", "a", 1) && stage.add("dead", "b", 1) && stage.add("dead", "c", 1));
  EXPECT_FALSE(stage.add("dead", "d", 1, "", 1)) << "the origin's room is taken";
  EXPECT_FALSE(stage.add("live", "d", 1)) << "the Mac's room is taken";
  EXPECT_TRUE(stage.add("live", "e", 1, "", 1) && stage.add("live", "f", 1, "", 1));
  EXPECT_FALSE(stage.add("live", "g", 1, "", 2)) << "all room is taken";
  EXPECT_EQ(stage.queue.nextDue(), stage.now);
  EXPECT_EQ(stage.next(-1ns), "");
  EXPECT_EQ(stage.next(), "a1");
  EXPECT_EQ(stage.next(), "e1");
  EXPECT_EQ(stage.next(), "b1");
  EXPECT_EQ(stage.next(), "") << "three at once";
  EXPECT_EQ(stage.queue.nextDue(), std::nullopt);
  EXPECT_FALSE(stage.add("dead", "d", 1, "", 1)) << "what is under way has its room";
  stage.ended("e1");
  EXPECT_EQ(stage.next(9s), "f1") << "the dead one has two under way";
  stage.ended("f1");
  EXPECT_EQ(stage.next(9s), "");
  stage.ended("a1");
  EXPECT_EQ(stage.next(), "c1");
  stage.ended("b1");
  stage.ended("c1");
  EXPECT_EQ(stage.queue.size() + stage.queue.memory(), 0U);
  EXPECT_TRUE(stage.add("dead", "a", 2) && stage.add("live", "g", 1, "", 2));
}

TEST(PushQueue, SendsEachPhoneTheNewestLast) {
  QueueStage stage;
  EXPECT_TRUE(stage.add("o", "a", 1, "T") && stage.add("o", "a", 2, "U"));
  EXPECT_EQ(stage.next(), "a1");
  EXPECT_EQ(stage.next(), "") << "one at a time";
  // Another attempt goes first, and keeps the others away from this phone until then.
  stage.again("a1", 60s);
  EXPECT_TRUE(stage.add("o", "b", 1, "T"));
  EXPECT_EQ(stage.next(), "b1");
  EXPECT_EQ(stage.queue.nextDue(), stage.now + 60s);
  EXPECT_EQ(stage.next(59s), "");
  stage.ended("b1");
  // What waits gives way to the newer one, which waits as long; another Mac's does not.
  EXPECT_TRUE(stage.add("o", "a", 3, "T"));
  EXPECT_TRUE(stage.add("o", "a", 7, "T", 1));
  EXPECT_EQ(stage.queue.size(), 3U);
  EXPECT_EQ(stage.next(59s), "");
  EXPECT_EQ(stage.next(60s), "a2");
  // So does what has been under way, but not what has no topic.
  stage.ended("a2");
  EXPECT_EQ(stage.next(60s), "a3");
  EXPECT_TRUE(stage.add("o", "a", 4, "T"));
  stage.again("a3", 90s);
  EXPECT_EQ(stage.next(89s), "");
  EXPECT_EQ(stage.next(90s), "a7");
  stage.ended("a7");
  EXPECT_EQ(stage.next(), "a4");
  EXPECT_TRUE(stage.add("o", "a", 5) && stage.add("o", "a", 6));
  stage.ended("a4");
  EXPECT_EQ(stage.next(), "a5");
  stage.again("a5", 1s);
  EXPECT_EQ(stage.next(1s), "a5");
}

TEST(PushQueue, GivesWhatMayBeMadeUpAShareOfItsOwn) {
  QueueStage stage;
  stage.limits = Limits();
  stage.limits.unprovenPushesUnderWay = 2;
  stage.limits.unprovenPushesWaiting = 5;
  for (const char* origin : {"any1", "any2", "any3"}) {
    EXPECT_TRUE(stage.add(origin, std::string("a") + origin, 1));
  }
  EXPECT_TRUE(stage.add("any1", "b", 1) && stage.add("any1", "c", 1));
  EXPECT_FALSE(stage.add("any4", "d", 1)) << "their room is taken";
  EXPECT_TRUE(stage.add("live", "l", 1));
  EXPECT_EQ(stage.nexts(3), "aany11aany21l1");
  EXPECT_EQ(stage.next(), "") << "two of them at once";
  // One that has answered is like one of the list, also when it has been empty for a while.
  stage.queue.answered(stage.underWay.at("aany21"), stage.now);
  EXPECT_EQ(stage.next(), "aany31");
  stage.ended("aany21");
  EXPECT_TRUE(stage.add("any2", "e", 1) && stage.add("any2", "f", 1));
  EXPECT_EQ(stage.nexts(2), "e1f1");
  // One that does not answer has its others wait with it, longer each time, and then given up.
  std::string failing = "aany11";
  for (const Clock::Duration wait : {2s, 8s, 32s, 128s}) {
    EXPECT_EQ(stage.queue.unanswered(stage.underWay.at(failing), stage.now), 0U);
    stage.again(failing, 0s);
    EXPECT_EQ(stage.next(wait - 1ns), "");
    failing = stage.next(wait);
    EXPECT_NE(failing, "");
  }
  EXPECT_EQ(stage.queue.unanswered(stage.underWay.at(failing), stage.now), 2U);
  stage.ended(failing);
  EXPECT_EQ(stage.next(200s), "");
  // An answer to another meanwhile says that the service is there; so does the list.
  stage.queue.answered(stage.underWay.at("e1"), stage.now);
  EXPECT_EQ(stage.queue.unanswered(stage.underWay.at("f1"), stage.now), 0U);
  EXPECT_EQ(stage.queue.unanswered(stage.underWay.at("l1"), stage.now), 0U);
  stage.ended("e1");
  stage.ended("f1");
  EXPECT_TRUE(stage.add("any2", "e", 2) && stage.add("any2", "f", 2) && stage.add("live", "m", 1));
  EXPECT_EQ(stage.nexts(3), "e2m1f2");
  // A service that asks to be left alone is, by all.
  stage.queue.answered(stage.underWay.at("l1"), stage.now, 60s);
  EXPECT_TRUE(stage.add("live", "n", 1));
  EXPECT_EQ(stage.next(60s - 1ns), "");
  EXPECT_EQ(stage.next(60s), "n1");
  for (const char* name : {"aany31", "e2", "f2", "l1", "m1", "n1"}) {
    stage.ended(name);
  }
  EXPECT_EQ(stage.queue.size() + stage.queue.memory(), 0U);
}

TEST(PushQueue, ForgetsAPhone) {
  QueueStage stage;
  stage.limits.pushesWaitingPerMac = 5;
  EXPECT_TRUE(stage.add("o", "a", 1) && stage.add("o", "a", 2) && stage.add("o", "b", 1));
  EXPECT_EQ(stage.next(), "a1");
  stage.forget("o", "none");
  stage.forget("none", "a");
  stage.forget("o", "a", 1);
  EXPECT_EQ(stage.queue.size(), 3U) << "another Mac's alerts, or another phone";
  stage.forget("o", "b");
  stage.forget("o", "a");
  EXPECT_EQ(stage.next(), "");
  // What is under way is not tried again; what comes after that is wanted.
  EXPECT_TRUE(stage.add("o", "a", 3));
  stage.again("a1", 60s);
  EXPECT_EQ(stage.next(60s), "a3");
  stage.again("a3", 90s);
  EXPECT_EQ(stage.next(90s), "a3");
  stage.ended("a3");
  EXPECT_EQ(stage.queue.size() + stage.queue.memory(), 0U);
}

TEST(PushSender, TakesNoAuthoritiesThatAreNone) {
  const test::TemporaryFolder folder;
  const std::string certificate = ORVIK_FIXTURES "/localhost.pem";
  for (const auto& [trust, isOne] :
       std::vector<std::pair<std::string, bool>>{{"", true},
                                                 {certificate, true},
                                                 {folder.write("none.pem", "none").string(), false},
                                                 {folder.write("empty.pem", "").string(), false},
                                                 {(folder.path / "missing.pem").string(), false}}) {
    const PushSender::Settings settings{"mailto:a@b.example", {}, trust};
    EXPECT_EQ(isOne, [&] {
      try {
        settings.check();
        return true;
      } catch (const std::runtime_error&) {
        return false;
      }
    }()) << trust;
  }
  const std::string some = folder.write("some.pem", "some").string();
  const std::string empty = (folder.path / "empty").string();
  std::filesystem::create_directory(empty);
  EXPECT_TRUE(holdAuthorities(some.c_str(), nullptr));
  EXPECT_TRUE(holdAuthorities(nullptr, folder.path.c_str()));
  EXPECT_FALSE(holdAuthorities((folder.path / "missing").c_str(), empty.c_str()));
  EXPECT_FALSE(holdAuthorities((folder.path / "empty.pem").c_str(), nullptr));
}

}  // namespace
}  // namespace orvik::relay
