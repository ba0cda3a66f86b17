#include <gmock/gmock.h>

#include <fstream>

#include "core/BuildConstants.h"
#include "phone/terminal/PairingLink.h"
#include "phone/terminal/PhoneCommandLine.h"

namespace orvik {
namespace {

using testing::HasSubstr;
using testing::Not;

std::optional<PhoneCommandLine> parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "orvik-phone");
  return PhoneCommandLine::parse(static_cast<int>(arguments.size()), arguments.data());
}

TEST(PhoneCommandLine, ReadsWhatTheUserAsksFor) {
  const auto plain = parse({"-"}).value();
  EXPECT_EQ(std::tie(plain.link, plain.relay), std::tuple("-", build::relayURL));
  EXPECT_FALSE(plain.json || plain.trust || plain.count);
  const auto full = parse({"--relay", "wss://[::1]:4443/at/home", "--trust=a b.pem", "--json",
                           "--count", "3", "https://host/orvik/p#1.a.b.c"})
                        .value();
  EXPECT_EQ(
      std::tie(full.link, full.relay, full.trust, full.json, full.count),
      std::tuple("https://host/orvik/p#1.a.b.c", "wss://[::1]:4443/at/home", "a b.pem", true, 3U));
}

TEST(PhoneCommandLine, RefusesOnOneLineWhatItDoesNotUnderstand) {
  const char* link = "https://host/orvik/p#1.id.secret.name";
  const std::vector<const char*> calls[] = {{},
                                            {"--jsn", link},
                                            {link, link},
                                            {"--count", link},
                                            {"--count", "0", link},
                                            {"--count", "-1", link},
                                            {"--count", "1x", link},
                                            {"--relay", link, link},
                                            {"--relay", "ws://host", link},
                                            {"--relay", "wss://", link},
                                            {"--relay", "wss://host?query", link},
                                            {"--relay", "wss://user:word@host", link},
                                            {"--bad\n\x1B[2J", link},
                                            {link, "--trust"}};
  for (const auto& call : calls) {
    try {
      static_cast<void>(parse(call));
      ADD_FAILURE() << "accepted: " << testing::PrintToString(call);
    } catch (const UsageError& error) {
      const std::string said = error.what();
      EXPECT_THAT(said, Not(testing::ContainsRegex("secret|[\n\x1B]")));
      EXPECT_LE(said.size(), 80U) << said;
    }
  }
}

const std::string address = "https://orvik.example/orvik/p";
const std::string identifier = "AAECAwQFBgcICQoLDA0ODw";
const std::string secret = "__________________________________________8";

std::string linkWith(const std::string& name) {
  return address + "#1." + identifier + "." + secret + "." + name;
}

TEST(PairingLink, ReadsWhatTheComputerShows) {
  const Pairing pairing = Pairing::generate();
  const PairingLink link = PairingLink::read(" " + pairing.link("Zoë’s Mac.2").text() + "\r\n");
  EXPECT_EQ(link.pairing, pairing);
  EXPECT_EQ(link.name, "Zoë’s Mac.2");
}

TEST(PairingLink, MakesAnyNameFitToBeShown) {
  const std::vector<std::pair<std::string, std::string>> names = {
      {"", ""},
      {"a.b", "a.b"},
      {"%c3%A9", "é"},
      {"x%FFy%C3", "x\uFFFDy\uFFFD"},
      {"%1B%5B31mred%1B%5B0m", "red"},
      {"a%1B]0;title%07b", "ab"},
      {"a%1B]0;unended", "a0;unended"},
      {"a%C2%9B2Jb", "ab"},
      {"a%1B(Bb%1B", "ab"},
      {"line%0Abreak%09tab%00", "line break tab"},
      {"%E2%80%AEright to left", "right to left"},
  };
  for (const auto& [encoded, name] : names) {
    EXPECT_EQ(PairingLink::read(linkWith(encoded)).name, name) << encoded;
  }
}

/// Each line of the file has a part of the complaint, and the link.
TEST(PairingLink, SaysWhatIsWrongWithoutGivingTheSecretAway) {
  std::ifstream refused(ORVIK_FIXTURES "/phone/refused-links.txt");
  int count = 0;
  const auto expectRefusal = [&count](const std::string& link, const std::string& complaint) {
    ++count;
    try {
      static_cast<void>(PairingLink::read(link));
      ADD_FAILURE() << "accepted: " << link;
    } catch (const PairingLinkError& error) {
      EXPECT_THAT(error.what(), HasSubstr(complaint)) << link;
      EXPECT_THAT(error.what(), Not(HasSubstr(secret.substr(2, 8)))) << link;
    }
  };
  for (std::string complaint, link; std::getline(refused, complaint, '\t');) {
    std::getline(refused, link);
    expectRefusal(link, complaint);
  }
  expectRefusal(" \n", "empty");
  expectRefusal(linkWith(std::string(5000, 'a')), "too long");
  EXPECT_EQ(count, 21);
}

}  // namespace
}  // namespace orvik
