// What other programs have recorded: whatever the file, nothing is lost and nothing overlaps.
#include <sys/stat.h>

#include <fmt/ranges.h>

#include <climits>
#include <fstream>

#include "base/text.h"
#include "imports/import_text.h"
#include "imports/import_times.h"
#include "imports/read_import.h"
#include "imports/store_import.h"
#include "support/files.h"
#include "support/program.h"
#include "support/random_store.h"
#include "support/store_rows.h"
#include "support/times.h"

namespace orvanta::test {
namespace {

constexpr double kStart = 1'699'900'000;

struct ImportTest : testing::Test, Program {
  std::string rows() { return rowsOf(store.db.location().file()); }
  Imported read(const std::string& text) {
    constexpr double kNow = 1'768'435'200;  // 2026-01-15 in the morning
    return readImport(text, calendar, {.mapping = {}, .monthFirst = {}, .now = kNow});
  }
  // "start-end title" of each event, times from kDay on.
  std::string events(const std::string& text) {
    constexpr double kDay = 1'761'343'200;  // 2025-10-25 in Paris; the clocks go back a day later
    std::string list;
    for (const auto& event : read(text).events) {
      list += fmt::format("{:g}-{:g} {}\n", event.start - kDay, event.end - kDay, event.title);
    }
    return list;
  }
  json::value run(const std::string& text) {
    return ask("import.run", {{"text", text}, {"name", "essai"}});
  }
};

// What hostile and careless programs write.
struct RandomFile {
  Dice& dice;

  std::string title() {
    const char* titles[] = {"Réunion", "a;b,c\t\"d\"", "",   "<b>'; DROP TABLE events;--",
                            "x\ny",    "\xc3\x28\xff", "😀", "=1+1"};
    return dice.oneIn(40) ? std::string(5000, 'x') : dice.oneOf(titles);
  }
  double start() { return kStart + dice.upTo(60000) / 2.0; }
  double length() {
    const double lengths[] = {0, 0.5, 1, 30, 60, 600, 3600.25, 20000, -5, 90000, 1e18};
    return dice.oneOf(lengths);
  }
  std::string time(double instant) {
    const Calendar paris{Glib::TimeZone::create("Europe/Paris")};
    const char* wrong[] = {"",
                           "2023-02-30 10:00",
                           "25:61",
                           "hier",
                           "1e999",
                           "-1",
                           "99999999999999",
                           "2023-11-14T10:00:00+99:99"};
    if (dice.oneIn(12)) return dice.oneOf(wrong);
    if (dice.oneIn(3)) return fmt::format("{}", instant);
    const auto date = paris.dateOf(instant);
    const auto seconds = static_cast<int>(instant - paris.startOf(date));
    const auto day =
        dice.oneIn(2) ? date.iso() : fmt::format("{}/{}/{}", date.day, date.month, date.year);
    return fmt::format("{} {:02}:{:02}:{:02}", day, seconds / 3600, seconds / 60 % 60,
                       seconds % 60);
  }
  static std::string quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) quoted += std::string(c == '"' ? 2 : 1, c);
    return quoted + "\"";
  }

  std::string table() {
    std::string text = dice.oneIn(2) ? "start;end;title;project;category;url\n"
                                     : "Début;Durée (s);Titre;Projet;Catégorie;URL\r\n";
    const bool ends = text.starts_with("start");
    for (int i = dice.upTo(60); i > 0; --i) {
      const double from = start();
      const double lasts = length();
      text += time(from) + ";" + (ends ? time(from + lasts) : fmt::format("{}", lasts)) + ";" +
              (dice.oneIn(9) ? title() : quoted(title())) + ";" + (dice.oneIn(4) ? "Été" : "Neuf") +
              ";" + (dice.oneIn(3) ? "inactif" : "Travail") + ";https://video.com/a\n";
    }
    return text;
  }
  std::string calendarFile() {
    std::string text = "BEGIN:VCALENDAR\r\n";
    for (int i = dice.upTo(40); i > 0; --i) {
      const double from = start();
      const Date date = Calendar(Glib::TimeZone::create_utc()).dateOf(from);
      const auto seconds = static_cast<int64_t>(from) % 86400;
      text += fmt::format("BEGIN:VEVENT\r\nDTSTART{}:{:04}{:02}{:02}T{:02}{:02}{:02}Z\r\n",
                          dice.oneIn(5) ? ";TZID=\"../../etc/passwd\"" : "", date.year, date.month,
                          date.day, seconds / 3600, seconds / 60 % 60, seconds % 60);
      text += dice.oneIn(3)
                  ? "DTEND:hier\r\n"
                  : fmt::format("DURATION:PT{}M\r\n", dice.upTo(dice.oneIn(9) ? 9000 : 90));
      const char* rules[] = {"FREQ=DAILY",           "FREQ=WEEKLY;BYDAY=MO,WE;COUNT=3",
                             "FREQ=MONTHLY;COUNT=2", "FREQ=DAILY;COUNT=-1;INTERVAL=99999999999",
                             "FREQ=HOURLY",          "FREQ=DAILY;UNTIL=hier"};
      if (dice.oneIn(4)) text += fmt::format("RRULE:{}\r\nEXDATE:x,,\r\n", dice.oneOf(rules));
      text += "SUMMARY:" + title() + "\r\n " + title() + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR";
  }
  std::string list() {
    json::array events;
    for (int i = dice.upTo(40); i > 0; --i) {
      const double from = start();
      json::object event{{"start", from}, {"data", {{"title", validUtf8(title())}, {"app", "X"}}}};
      if (!dice.oneIn(9)) event["duration"] = length();
      if (dice.oneIn(9)) event["start"] = time(from);
      if (dice.oneIn(9)) event["data"] = json::array{1, nullptr, "x"};
      events.push_back(std::move(event));
    }
    json::value text = std::move(events);
    for (int i = dice.upTo(3); i > 0; --i) text = json::object{{"buckets", std::move(text)}};
    return json::serialize(text);
  }
  std::string any(int kind) {
    auto text = kind == 0 ? table() : kind == 1 ? calendarFile() : list();
    if (dice.oneIn(8) && !text.empty()) text.resize(dice.upTo(static_cast<int>(text.size()) - 1));
    if (dice.oneIn(8)) text.insert(text.size() / 2, 1, static_cast<char>(dice.upTo(255)));
    return text;
  }
};

TEST_F(ImportTest, AnyFileFillsOnlyWhatIsEmptyAndIsTakenBackRowByRow) {
  constexpr auto kOverlaps =
      "SELECT count(*) FROM events a JOIN events b ON a.id <> b.id AND b.end > b.start AND "
      "a.start < b.end AND b.start < a.end WHERE a.bundle = 'fr.quellvane.orvanta.import'";
  int imported[3] = {};
  for (unsigned seed = 0; seed < times(300U); ++seed) {
    SCOPED_TRACE(seed);
    Dice dice(seed);
    const int kind = static_cast<int>(seed % 3);
    store.db.run("DELETE FROM changes");
    fillAtRandom(store.db, dice, kStart, 4000, {kStart + 7, kStart + 5000.5});
    // A damaged span that never ends leaves nothing empty.
    store.db.run("DELETE FROM events WHERE id > 20 OR end - start > 3000");
    const auto before = rows();
    // Bytes that are no JSON text come as a file.
    const auto file = store.db.location().dir / "import";
    std::ofstream(file, std::ios::binary) << RandomFile{dice}.any(kind);
    const json::object what{{"file", file.string()}};
    const auto seen = ask("import.preview", what).as_object();
    ASSERT_EQ(difference(before, rows()), "") << "only looked";
    const auto answer = ask("import.run", what).as_object();
    if (!answer.contains("ok")) {
      ASSERT_TRUE(answer.at("error").is_string());
      ASSERT_EQ(difference(before, rows()), "");
      continue;
    }
    EXPECT_EQ(seen.at("spans"), answer.at("spans"));
    const auto made = difference(before, rows());
    ASSERT_FALSE(made.starts_with('-') || made.find("\n-") != std::string::npos) << made;
    OtherProgram other(store.db.location().file());
    ASSERT_EQ(other.ask(kOverlaps), "0|\n");
    if (made.empty()) continue;
    ++imported[kind];
    ASSERT_TRUE(undo(lastChange()));
    ASSERT_EQ(difference(before, rows()), "");
  }
  for (const int files : imported) EXPECT_GT(files, times(45));
}

TEST_F(ImportTest, TablesAsOthersWriteThem) {
  EXPECT_EQ(events("Project,Description,Start date,Start time,End date,End time\n"
                   "A,\"Un, \"\"deux\"\"\",2025-10-25,09:00:00,2025-10-25,10:30:00\n"),
            "32400-37800 Un, \"deux\"\n");
  EXPECT_EQ(events("date;heure de début;heure de fin;tâche\n25/10/25;23:30;00:15;Nuit\n"),
            "84600-87300 Nuit\n");
  EXPECT_EQ(events("Start\tDuration\tTitle\n10/25/2025 1:05 PM\t01:30:00\tx\n"), "47100-52500 x\n")
      << "a month is never the 25th";
  EXPECT_EQ(events("Début,Durée (h),Titre\n2025-10-26T03:30:00,\"0,5\",x\n"), "102600-104400 x\n")
      << "the clocks have gone back";
  const std::string twice = "debut;fin;duree_s;titre\n2025-10-26 02:30:00;2025-10-26 ";
  EXPECT_EQ(events(twice + "02:00:00;1800;x\n"), "95400-97200 x\n") << "they go back meanwhile";
  EXPECT_EQ(events(twice + "03:10:00;2400;x\n"), "99000-101400 x\n") << "and before";
  EXPECT_EQ(events("start,end,name\n2025-10-25T08:00:00Z,1761383400000,x\n"), "36000-40200 x\n");
  const auto unknown = read("wann;wie lange\n1;2\n");
  EXPECT_TRUE(holds(unknown.problem, "colonne du début introuvable"));
  EXPECT_EQ(unknown.columns.at(1).examples, Texts{"2"});
  const auto chosen = ask("import.preview", {{"text", "wann;wie\n2023-11-14 10:00;60\n"},
                                             {"mapping", {{"start", 0}, {"duration", 1}}}});
  EXPECT_EQ(chosen.at("fills").to_number<double>(), 60);
  EXPECT_EQ(chosen.at("months").at(0).at("month"), "2023-11");
  // Spreadsheets of Windows.
  EXPECT_EQ(importText(std::string_view("d\xe9"
                                        "but\n"))
                .text,
            "début\n");
  EXPECT_EQ(importText(std::string_view("\xff\xfe"
                                        "d\0\xe9\0",
                                        6))
                .text,
            "dé");
}

TEST_F(ImportTest, CalendarsAndListsOfEvents) {
  EXPECT_EQ(events("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;TZID=America/New_York:20251025T040000\n"
                   "DURATION:PT1H30M\nSUMMARY:Appel\\, puis\n  note\nBEGIN:VALARM\nDURATION:PT5M\n"
                   "SUMMARY:y\nEND:VALARM\nEND:VEVENT\nEND:VCALENDAR\n"),
            "36000-41400 Appel, puis note\n");
  const auto some = read(
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20251025\nDTEND;VALUE=DATE:20251026\n"
      "END:VEVENT\nBEGIN:VEVENT\nDTSTART:20251025T080000\nEND:VEVENT\nBEGIN:VEVENT\n");
  EXPECT_TRUE(some.events.empty());
  EXPECT_EQ(some.rejected.size(), 3U);
  EXPECT_EQ(some.rejected.at("journée entière").line, 2U);
  EXPECT_EQ(events(R"({"b":{"w":{"events":[{"timestamp":"2025-10-25T08:00:00.000+02:00",
      "duration":60.5,"data":{"app":"X","title":"T"}},
      {"timestamp":"2025-10-25T08:00:00+02:00","duration":9,"data":{"status":"afk"}}]}}})"),
            "28800-28860.5 T\n");
  EXPECT_FALSE(read("[" + std::string(100'000, '[')).problem.empty());
}

TEST_F(ImportTest, WhatComesAgainInACalendarIsThereEachTime) {
  const struct {
    const char *start, *more, *times;
  } cases[] = {
      // The clocks go back on the 26th.
      {"20251024T090000", "RRULE:FREQ=DAILY;COUNT=3", "10-24 09:00, 10-25 09:00, 10-26 09:00"},
      {"20251024T090000Z", "RRULE:FREQ=DAILY;COUNT=3", "10-24 11:00, 10-25 11:00, 10-26 10:00"},
      {"20251024T090000", "RRULE:FREQ=DAILY;INTERVAL=2;UNTIL=20251028T080000Z",
       "10-24 09:00, 10-26 09:00, 10-28 09:00"},
      {"20251024T090000", "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20251028",
       "10-24 09:00, 10-27 09:00, 10-28 09:00"},
      {"20251024T090000",
       "EXDATE:20251027T090000,20251029T090000\nEXDATE;VALUE=DATE:20251031\n"
       "RRULE:FREQ=WEEKLY;COUNT=5;BYDAY=MO,FR",
       "10-24 09:00, 11-03 09:00, 11-07 09:00"},
      {"20251024T090000", "RRULE:FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=FR,SU",
       "10-24 09:00, 10-26 09:00, 11-07 09:00, 11-09 09:00"},
      {"20251024T090000", "RRULE:WKST=SU;FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=FR,SU",
       "10-24 09:00, 11-02 09:00, 11-07 09:00, 11-16 09:00"},
      {"20250831T233000", "RRULE:FREQ=MONTHLY;BYMONTHDAY=31",  // up to now
       "08-31 23:30, 10-31 23:30, 12-31 23:30"},
      {"20251231T100000", "RRULE:FREQ=WEEKLY", "12-31 10:00, 01-07 10:00, 01-14 10:00"},
      {"20260301T100000", "RRULE:FREQ=WEEKLY", "03-01 10:00"},
      // One of them took place at another time, one not at all.
      {"20251024T090000",
       "UID:a\nRRULE:FREQ=DAILY;COUNT=4\nDTEND:20251024T100000\nEND:VEVENT\nBEGIN:VEVENT\nUID:a\n"
       "RECURRENCE-ID:20251025T090000\nDTSTART:20251025T140000\nDURATION:PT1H\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:a\nRECURRENCE-ID:20251026T090000\nDTSTART:20251026T090000\n"
       "STATUS:CANCELLED",
       "10-25 14:00, 10-24 09:00, 10-27 09:00"},
      // Of what is told otherwise the first alone.
      {"20251024T090000", "RRULE:FREQ=YEARLY", "10-24 09:00"},
      {"20251024T090000", "RRULE:FREQ=MONTHLY;BYDAY=4FR", "10-24 09:00"},
      {"20251024T090000", "RRULE:FREQ=WEEKLY;INTERVAL=0", "10-24 09:00"},
      {"20251024T090000", "RRULE:COUNT=3", "10-24 09:00"},
  };
  const auto file = [](const std::string& start, const std::string& more) {
    return "BEGIN:VEVENT\nDTSTART:" + start + "\nDURATION:PT1H\n" + more + "\nEND:VEVENT\n";
  };
  for (const auto& [start, more, times] : cases) {
    const auto found = read("BEGIN:VCALENDAR\n" + file(start, more));
    Texts list;
    for (const auto& event : found.events) {
      EXPECT_EQ(event.end - event.start, 3600);
      list.push_back(calendar.dateOf(event.start).iso().substr(5) + " " +
                     calendar.wallTime(event.start));
    }
    EXPECT_EQ(fmt::format("{}", fmt::join(list, ", ")), times) << more;
    const bool first = list.size() == 1 && std::string(start) < "2026";
    EXPECT_EQ(found.rejected.contains("répétitions d’un autre genre, dont seule la première est "
                                      "prise"),
              first)
        << more;
  }
  // Whatever a file asks for, it is over soon.
  std::string many = "BEGIN:VCALENDAR\n";
  for (int i = 0; i < 20'000; ++i) {
    many += file(i % 2 == 0 ? "00010101T000000" : "19900101T000000",
                 "RRULE:FREQ=DAILY;INTERVAL=" + std::to_string(1 + i % 7) + ";BYDAY=MO");
  }
  const auto most = read(many);
  EXPECT_LE(most.events.size(), kMostImported);
  EXPECT_TRUE(most.rejected.contains("trop de répétitions"));
}

TEST_F(ImportTest, OurOwnExportComesBackAsItWas) {
  ask("projects.save", {{"name", "Thèse"}});
  store.db.run(
      "INSERT INTO events(start,end,app,title,url,domain,idle,category,project_id) VALUES "
      "(?1,?1+600,'Firefox','Un; \"deux\"','https://a.fr/x','a.fr',0,'loisir',1),"
      "(?1+600,?1+900,'Inactif',NULL,NULL,NULL,1,NULL,NULL),"
      "(?1+900,?1+1200,'Code',NULL,NULL,NULL,0,NULL,NULL)",
      {kStart});
  const auto total = [&] { return call("day", R"({"date":"2023-11-13"})").at("totals"); };
  const auto before = total();
  std::string csv;
  core.analytics.exportCsv({2023, 11, 1}, {2023, 11, 30},
                           [&](std::string_view text) { csv += text; });
  EXPECT_EQ(run(csv).at("spans"), 0) << "all of it is there";
  store.db.run("DELETE FROM events");
  EXPECT_EQ(run(csv).at("spans"), 3);
  EXPECT_EQ(total(), before);
  // A second time, and in the hole that something else left.
  EXPECT_EQ(run(csv).at("spans"), 0);
  store.db.run("DELETE FROM events WHERE app='Firefox'");
  ask("settings.set", {{"excluded_domains", R"(["a.fr"])"}});
  EXPECT_EQ(run(csv).at("spans"), 1);
  EXPECT_EQ(spans("coalesce(domain, '') || coalesce(title, '') || coalesce(url, '-')"),
            fmt::format("{0:g}-{1:g} -\n{1:g}-{2:g} -\n{2:g}-{3:g} -\n", kStart, kStart + 600,
                        kStart + 900, kStart + 1200));
}

TEST_F(ImportTest, IsNotMadeAgainOverOthers) {
  run("start;end;category\n1699900000;1699903600;travail\n1699903600;1699907200;inactif\n");
  const auto first = lastChange();
  for (const bool moment : {true, false}) {
    ASSERT_TRUE(undo(first));
    if (moment) {
      ask("moments.add", {{"ranges", json::array{{{"from", 1699901000}, {"to", 1699902000}}}}});
    } else {
      run("start;end;category\n1699904000;1699905000;inactif\n");
    }
    const auto other = lastChange();
    ASSERT_NE(other, first);
    EXPECT_FALSE(redo(first)) << moment;
    EXPECT_TRUE(undo(other) && redo(first));
  }
}

TEST_F(ImportTest, NothingOfAnExcludedSiteComesIn) {
  ask("settings.set", {{"excluded_domains", R"(["école.fr"])"}});
  const std::string table =
      "start;end;title;url;site\n"
      "1699900000;1699900100;zq7;https://xn--cole-9oa.fr./zq7;\n"
      "1699900100;1699900200;zq7;ÉCOLE.fr/zq7;\n"
      "1699900200;1699900300;zq7;;HTTPS://moi:zq7@notes.école.fr:443/zq7\n"
      "1699900300;1699900400;zq7;;www.école.fr/zq7\n"
      "1699900400;1699900500;zq7;about:reader?url=https%3A%2F%2Fxn--cole-9oa.fr%2Fzq7;zq7.fr\n"
      "1699900500;1699900600;Carte;ecole.fr/plan;\n"
      "1699900600;1699900700;;;https://ecole.fr/plan\n";
  EXPECT_EQ(run(table).at("spans"), 7);
  EXPECT_EQ(filesHolding(store.db.location().dir, "zq7"), Texts());
  EXPECT_EQ(store.db.query("SELECT 1 FROM events WHERE domain='ecole.fr' OR title='Carte'").size(),
            2U);
}

TEST_F(ImportTest, WhatIsNoFileOfThatKindIsRefusedInWords) {
  const auto folder = store.db.location().dir;
  mkfifo((folder / "pipe").c_str(), 0600);
  std::ofstream(folder / "big") << std::string(kLargestImport + 1, 'x');
  std::ofstream(folder / "empty");
  const std::pair<fs::path, const char*> files[] = {{folder / "pipe", "ce n’est pas un fichier"},
                                                    {folder, "ce n’est pas un fichier"},
                                                    {folder / "big", "trop gros"},
                                                    {folder / "empty", "vide"},
                                                    {folder / "none", "ne peut pas être lu"},
                                                    {"import.csv", "incomplet"}};
  for (const auto& [file, why] : files) {
    const auto answer = ask("import.preview", {{"file", file.string()}});
    EXPECT_TRUE(holds(answer.at("error").as_string(), why)) << answer;
  }
  // Too much to be taken back: nothing is stored.
  std::string table = "start;end;title\n";
  Dice dice(1);
  for (int i = 0; i < 60000; ++i) {
    table += fmt::format("{};{};{}{}\n", 1'600'000'000 + i * 100, 1'600'000'050 + i * 100,
                         dice.upTo(INT_MAX - 1), dice.upTo(INT_MAX - 1));
  }
  EXPECT_TRUE(holds(run(table).at("error").as_string(), "annulées d’un coup"));
  EXPECT_EQ(spans("app"), "");
}

}  // namespace
}  // namespace orvanta::test
