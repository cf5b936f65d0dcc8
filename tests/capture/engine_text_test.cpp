// What of titles, addresses and names is recorded.
#include "capture/engine.h"
#include "support/recording.h"

namespace orvanta::test {
namespace {

struct EngineTextTest : testing::Test, Recording {
  void run(int seconds) {
    for (int i = 0; i < seconds / 2; ++i) tick();
  }
};

TEST_F(EngineTextTest, AmongThousandsOfTitlesTheOneSeenLongestIsKeptWithItsUrl) {
  const auto second = [&] { desktop.browse("https://exemple.fr/deux", "Deux"); };
  desktop.browse("https://exemple.fr/un", "Un");
  run(40);
  for (int i = 0; i < 2000; ++i) {
    desktop.browse("https://exemple.fr/", "Titre " + std::to_string(i));
    if (i % 4 == 0) second();
    run(2);
  }
  second();
  run(2);
  desktop.browse("https://exemple.fr/trois", "Trois");
  run(10);
  engine.finish();
  EXPECT_EQ(count(), 1U);
  EXPECT_EQ(lastSpan().str("title"), "Deux");
  EXPECT_EQ(lastSpan().str("url"), "https://exemple.fr/deux");
  EXPECT_EQ(lastSpan().str("domain"), "exemple.fr");
}

TEST_F(EngineTextTest, AnythingButABrowserIsKnownByItsWindowTitle) {
  desktop.browse("", "");
  desktop.tabs.begin()->second = {};  // a private window
  run(2);
  EXPECT_FALSE(lastSpan().str("title"));
  EXPECT_FALSE(lastSpan().str("url"));
  engine.finish();
  desktop.tabs.clear();
  run(2);
  EXPECT_EQ(lastSpan().str("title"), "titre de fenêtre");
  EXPECT_FALSE(lastSpan().str("url"));
  engine.finish();
  desktop.title = " \t ";
  run(2);
  EXPECT_FALSE(lastSpan().str("title"));
  engine.finish();
  desktop.show("é" + std::string(5'000'000, 'x'), " t" + std::string(2046, 'y') + " z");
  run(2);
  EXPECT_EQ(lastSpan().str("app"), "é" + std::string(2046, 'x'));
  EXPECT_EQ(lastSpan().str("title"), "t" + std::string(2046, 'y'));
  engine.finish();
  desktop.title = "visible";
  desktop.readable = false;
  run(2);
  EXPECT_FALSE(lastSpan().str("title"));
  desktop.app.reset();
  engine.finish();
  run(2);
  EXPECT_EQ(lastSpan().str("app"), "Inconnu");
}

TEST_F(EngineTextTest, ATitleIsOfTheWindowThatItIsRecordedWith) {
  // Another window comes to the front after every look; no process tells them apart.
  struct Restless : FakeDesktop {
    std::optional<FrontmostApp> frontmostApp() override {
      auto front = FakeDesktop::frontmostApp();
      const std::string next = front && front->name == "Courrier" ? "Éditeur" : "Courrier";
      show(next, "titre de " + next);
      app->pid = 0;
      return front;
    }
    Collectors collectors{*this, *this, *this,
                          [this](const FrontmostApp& /*app*/) -> std::optional<BrowserTab> {
                            frontmostApp();
                            return {};
                          }};
  } restless;
  Engine watching(store.db, restless.collectors, live, clock.read(), clock.uptime());
  for (int look = 0; look < 6; ++look) {
    clock.now = clock.now + 2;
    watching.tick();
    watching.finish();
  }
  const auto named = store.db.query("SELECT * FROM events WHERE title IS NOT NULL");
  EXPECT_GE(named.size(), 5U);
  for (const auto& row : named) EXPECT_EQ(row.str("title"), "titre de " + *row.str("app"));
}

TEST_F(EngineTextTest, ExcludedSitesAndThePrivateModeLeaveNoTrace) {
  const struct {
    const char *excluded, *mode;
    std::optional<std::string> title, domain;
  } cases[] = {
      {"[]", "full", "Secret", "sous.exemple.fr"},
      {R"(["Exemple.FR"])", "full", {}, {}},
      {R"(["sous.exemple.fr"])", "full", {}, {}},
      {R"(["ple.fr", "autre.fr"])", "full", "Secret", "sous.exemple.fr"},
      {R"(["exemple.fr", 3])", "full", "Secret", "sous.exemple.fr"},  // no list of texts: no list
      {"pas du json", "full", "Secret", "sous.exemple.fr"},
      {"[]", "domain", {}, "sous.exemple.fr"},
      {"[]", "autre", "Secret", "sous.exemple.fr"},
  };
  desktop.browse("https://www.sous.exemple.fr/page", "Secret");
  for (const auto& [excluded, mode, title, domain] : cases) {
    store.db.setSetting("excluded_domains", excluded);
    store.db.setSetting("privacy_mode", mode);
    engine.finish();
    run(2);
    EXPECT_EQ(lastSpan().str("title"), title) << excluded << mode;
    EXPECT_EQ(lastSpan().str("url").has_value(), title.has_value()) << excluded << mode;
    EXPECT_EQ(lastSpan().str("domain"), domain) << excluded << mode;
    EXPECT_EQ(lastSpan().str("app"), "Firefox");
  }
}

// However an address is written that shows the site, nothing of it is in any file.
TEST_F(EngineTextTest, AnExcludedSiteIsSeenInEveryAddressThatShowsIt) {
  const char* hidden[] = {"https://école.fr/zq7",
                          "http://ÉCOLE.FR./zq7",
                          "HTTPS://www.xn--cole-9oa.fr:8443/zq7?a=b",
                          "https://moi:secret@notes.école.fr/zq7",
                          "https://user@autre.fr@xn--cole-9oa.fr/zq7",
                          "https://%C3%A9cole.fr/zq7",
                          "https:\\\\école.fr\\zq7",
                          "about:reader?url=https%3A%2F%2Fxn--cole-9oa.fr%2Fzq7",
                          "view-source:https://www.école.fr/zq7",
                          "VIEW-SOURCE:http://école.fr",
                          "blob:https://école.fr/zq7",
                          "moz-extension://0a/reader.html?u=https%253A%252F%252F%C3%A9cole.fr/zq7",
                          "chrome-distiller://9f_zq7/?title=zq7&url=https%3A%2F%2Fecole2.fr%2Fzq7",
                          "https://ecole2.fr",
                          "http://[2001:db8::7]:8080/zq7",
                          "http://moi@zq7>.fr:@école.fr/zq7",
                          "file://école.fr/zq7"};
  const char* shown[] = {"https://ecole.fr/a",
                         "https://monécole.fr/",
                         "https://école.fr.autre.fr/",
                         "https://autre.fr/école.fr",
                         "https://autre.fr/?url=https://école.fr/",
                         "about:reader?url=https%3A%2F%2Fautre.fr%2Fécole.fr",
                         "about:blank",
                         "file:///école.fr/x"};
  store.db.setSetting("excluded_domains",
                      R"([" https://École.fr/accueil", "ecole2.fr.", "2001:db8::7", ""])");
  for (const auto* address : hidden) {
    desktop.browse(address, "zq7");
    run(2);
    engine.finish();
    EXPECT_EQ(lastSpan().str("app"), "Firefox");
    for (const auto* column : {"title", "url", "domain"}) {
      EXPECT_EQ(lastSpan().str(column), std::nullopt) << address << column;
    }
  }
  for (const auto& file : fs::recursive_directory_iterator(store.db.location().dir)) {
    if (!file.is_regular_file()) continue;
    EXPECT_EQ(bytesIn(file.path()).find("zq7"), std::string::npos) << file.path();
  }
  for (const auto* address : shown) {
    desktop.browse(address, "Visible");
    run(2);
    engine.finish();
    EXPECT_EQ(lastSpan().str("url"), address);
  }
}

}  // namespace
}  // namespace orvanta::test
