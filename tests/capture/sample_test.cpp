#include "capture/sample.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(Sample, IsTheSameActivityByAppBundleAndDomain) {
  Sample sample{.app = "A", .title = "un"};
  EXPECT_EQ(sample.key(), "A||");
  sample.title = "deux";
  sample.url = "https://x.fr/";
  EXPECT_EQ(sample.key(), "A||");
  sample.bundle = "org.a";
  sample.domain = "x.fr";
  EXPECT_EQ(sample.key(), "A|org.a|x.fr");
  sample.idle = true;
  EXPECT_EQ(sample.key(), "idle");
  EXPECT_EQ(Sample::idleSample().app, "Inactif");
}

TEST(DomainOf, IsTheHostOfWebAndServerAddressesOnly) {
  const std::pair<const char*, const char*> cases[] = {
      // null: none
      {"https://WWW.Exemple.FR:8443/a?b#c", "exemple.fr"},
      {"http://user:secret@m.exemple.fr/", "m.exemple.fr"},
      {"https://www.www.fr", "www.fr"},
      {"https://xwww.fr/", "xwww.fr"},
      {"http://localhost:3000", "localhost"},
      {"http://[::1]:80/", "::1"},
      {"https://ÉCOLE.fr/", "xn--cole-9oa.fr"},  // as browsers write it
      {"https://exemple.fr/chemin avec espaces?q=é", "exemple.fr"},
      {"https://exemple.fr/%zz", "exemple.fr"},
      {"file://serveur/partage", "serveur"},
      {"file:///home/moi/x.html", nullptr},
      {"HTTP://exemple.fr", nullptr},
      {"ftp://exemple.fr", nullptr},
      {"mailto:moi@exemple.fr", nullptr},
      {"about:blank", nullptr},
      {"exemple.fr", nullptr},
      {"https://", nullptr},
      {"https://exemple.fr:abc/", nullptr},
      {"", nullptr},
  };
  for (const auto& [url, domain] : cases) {
    EXPECT_EQ(domainOf(std::string(url)),
              domain ? std::optional<std::string>(domain) : std::nullopt)
        << url;
  }
  EXPECT_FALSE(domainOf(std::nullopt));
}

}  // namespace
}  // namespace orvanta
