#include <gmock/gmock.h>

#include "core/BuildConstants.h"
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
  const auto plain = parse({"-"});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->link, "-");
  EXPECT_EQ(plain->relay, build::relayURL);
  EXPECT_FALSE(plain->json || plain->trust || plain->count);
  const auto full = parse({"--relay", "wss://[::1]:4443/at/home", "--trust=a b.pem", "--json",
                           "--count", "3", "https://host/orvik/p#1.a.b.c"});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->link, "https://host/orvik/p#1.a.b.c");
  EXPECT_EQ(full->relay, "wss://[::1]:4443/at/home");
  EXPECT_EQ(full->trust, "a b.pem");
  EXPECT_TRUE(full->json);
  EXPECT_EQ(full->count, 3U);
}

TEST(PhoneCommandLine, RefusesOnOneLineWhatItDoesNotUnderstand) {
  const char* link = "https://host/orvik/p#1.id.secret.name";
  const std::vector<std::vector<const char*>> calls = {
      {},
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
      {link, "--trust"},
  };
  for (const auto& call : calls) {
    try {
      static_cast<void>(parse(call));
      ADD_FAILURE() << "accepted: " << testing::PrintToString(call);
    } catch (const UsageError& error) {
      EXPECT_THAT(error.what(), Not(HasSubstr("secret")));
      EXPECT_THAT(error.what(), Not(HasSubstr("\n")));
      EXPECT_THAT(error.what(), Not(HasSubstr("\x1B")));
    }
  }
}

}  // namespace
}  // namespace orvik
