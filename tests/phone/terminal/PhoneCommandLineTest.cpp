#include <gmock/gmock.h>

#include "core/BuildConstants.h"
#include "phone/terminal/PhoneCommandLine.h"

namespace orvik {
namespace {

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

}  // namespace
}  // namespace orvik
