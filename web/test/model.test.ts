import assert from "node:assert/strict";
import { test } from "node:test";
import type { Block, ProjectRow, Segment, WeekSummary } from "../src/bridge/routes";
import { effectText, filledMonths } from "../src/model/effect";
import type { Change } from "../src/bridge/store";
import { nextAct } from "../src/model/changes";
import { byClient, clientsOf } from "../src/model/clients";
import { everything, filterBlocks } from "../src/model/filter";
import { changes } from "../src/model/recap";
import { isSelected, nothing, select, selectedBlocks } from "../src/model/selection";
import { covered, fileSize, moment, since } from "../src/model/store";
import { load, recall, save } from "../src/model/stored";
import { numberError, readDomain, readList, scaled, unscaled } from "../src/model/settings";
import { activity, bars, clamp, fit, hours, segmentAt, ticks, zoom } from "../src/model/timeline";

let lastId = 0;
function block(part: Partial<Block>): Block {
  const start = part.start ?? 1000 * ++lastId;
  const end = part.end ?? start + 100;
  return {
    start,
    end,
    duration: end - start,
    app: "Code",
    domain: null,
    cat: "travail",
    pid: null,
    idle: false,
    ids: [++lastId],
    manual: false,
    title: null,
    ...part,
  };
}

test("a selection outlives the growth, split and loss of its blocks", () => {
  const day = [
    block({ ids: [1] }),
    block({ ids: [2, 3] }),
    block({ ids: [4], idle: true }),
    block({ ids: [5] }),
  ];
  const two = select(select(nothing, day, 1, "only"), day, 3, "range");
  assert.deepEqual(
    selectedBlocks(two, day).map(({ ids }) => ids),
    [[2, 3], [5]],
    "time away is left out",
  );
  const later = [day[0]!, block({ ids: [2] }), block({ ids: [3] }), block({ ids: [5, 6] })];
  assert.deepEqual(
    later.map((one) => isSelected(two, one)),
    [false, true, true, true],
  );
  assert.equal(selectedBlocks(select(two, day, 3, "toggle"), day).length, 1);
  assert.deepEqual(select(two, day, 9, "only"), two, "a row that is not there changes nothing");
});

test("a filter ignores case and accents, and hides time away while it narrows", () => {
  const day = [block({ title: "Réunion d’équipe" }), block({ idle: true }), block({ app: "Slack", pid: 3 })];
  const found = (part: object) => filterBlocks(day, { ...everything, ...part }).length;
  assert.equal(found({}), 3);
  assert.equal(found({ idle: false }), 2);
  assert.equal(found({ text: "equipe REUNION" }), 1);
  assert.equal(found({ project: 3 }), 1);
  assert.equal(found({ text: "absent" }), 0);
  assert.equal(found({ client: { name: "Musée", projects: [3, 4] } }), 1);
  assert.equal(found({ client: { name: "Musée", projects: [] } }), 0, "what has no project has no client");
});

test("an hour of the clock has every block that touches it, twice where the clock goes back", () => {
  // In Paris three o’clock became two at 01:00 UTC.
  const at = (time: string) => Date.parse(`2026-10-25T${time}Z`) / 1000;
  const blocks = [
    block({ start: at("00:10:00"), end: at("00:20:00") }), // 02:10
    block({ start: at("01:10:00"), end: at("01:20:00") }), // 02:10 again
    block({ start: at("01:50:00"), end: at("03:10:00") }), // 02:50 to 04:10
    block({ start: at("02:00:00"), end: at("02:00:05") }), // 03:00
  ];
  const found = (hour: number) => filterBlocks(blocks, { ...everything, hour }).map((one) => blocks.indexOf(one));
  assert.deepEqual([1, 2, 3, 4, 5].map(found), [[], [0, 1, 2], [2, 3], [2], []]);
});

const segment = (start: number, end: number, cat: Segment["cat"] = "travail"): Segment => ({
  start,
  end,
  cat,
  pid: null,
  top: [],
});

test("the timeline shows whole hours and stays within the day, of whatever length", () => {
  const day = { from: 0, to: 25 * 3600 };
  assert.deepEqual(fit(day, 9 * 3600 + 60, 18 * 3600 + 1), { from: 9 * 3600, to: 19 * 3600 });
  assert.deepEqual(fit(day, 23 * 3600, 25 * 3600), { from: 15 * 3600, to: 25 * 3600 });
  assert.deepEqual(fit(day, 0, 25 * 3600), day);
  assert.deepEqual(clamp({ from: -100, to: 3500 }, day), { from: 0, to: 3600 });
  const near = zoom({ from: 0, to: 36000 }, 0.5, 9000, day);
  assert.deepEqual(near, { from: 4500, to: 22500 });
  assert.deepEqual(zoom(near, 100, 9000, day), day);
  const labels = ticks(day, day, 500);
  assert.ok(labels.length > 3 && labels.length <= 10 && labels[0] === 0, `${labels}`);
});

test("bars too thin to be told apart are drawn as one, others never", () => {
  const view = { from: 0, to: 1000 };
  const thin = [
    segment(0, 1),
    segment(1.5, 2.5),
    segment(3, 4),
    segment(4, 100),
    segment(100, 101),
    segment(500, 501, "loisir"),
  ];
  const drawn = bars(thin, "travail", view, 1000);
  assert.deepEqual(
    drawn.map((bar) => bar.segments.length),
    [3, 1, 1],
  );
  assert.ok(drawn.every((bar) => bar.width >= 1 && bar.x >= 0 && bar.x + bar.width <= 1000));
  assert.equal(bars(thin, "autre", view, 1000).length, 0);
  assert.deepEqual(
    [0.5, 50, 300, 501.5, -5].map((time) => segmentAt(thin, time, 2)),
    [0, 3, -1, 5, -1],
  );
});

test("activity is counted within a stretch, and hour by hour", () => {
  const day = { from: 0, to: 24 * 3600 };
  const segments = [segment(3000, 9000), segment(9000, 9060, "loisir"), segment(80_000, 80_010, "nonclasse")];
  assert.deepEqual(activity(segments, 8000, 9030), { travail: 1000, loisir: 30 });
  assert.deepEqual(activity(segments, 10_000, 20_000), {});
  assert.deepEqual(hours(segments, day), [
    { from: 0, parts: { travail: 600 } },
    { from: 3600, parts: { travail: 3600 } },
    { from: 7200, parts: { travail: 1800, loisir: 60 } },
    { from: 79_200, parts: { nonclasse: 10 } },
  ]);
});

test("the recap orders changes by their size and names what is gone", () => {
  const totals = (apps: [string, number][], work: number) =>
    ({
      by_category: { travail: work },
      by_project: [],
      apps: apps.map(([name, duration]) => ({ name, duration, cats: [] })),
    }) as unknown as WeekSummary;
  const [now, before] = [
    totals(
      [
        ["Code", 5000],
        ["Mail", 100],
      ],
      7200,
    ),
    totals(
      [
        ["Steam", 9000],
        ["Mail", 90],
      ],
      7200,
    ),
  ];
  assert.deepEqual(
    changes(now, before, "app").map(({ name, current, previous }) => [name, current, previous]),
    [
      ["Steam", 0, 9000],
      ["Code", 5000, 0],
    ],
  );
  assert.deepEqual(changes(now, before, "category"), []);
});

test("a setting is refused with a reason", () => {
  const limits = { smallest: 30, largest: 7200 };
  const wrong = ["", "1,5", "-5", "abc", "1e3", "99999999", "29"];
  for (const text of wrong) assert.notEqual(numberError(limits, text), "", text);
  assert.equal(numberError(limits, " 180 "), "");
  assert.equal(numberError(limits, "0,4", 60), "0,5 au moins.");
  assert.equal(numberError(limits, "1,5", 60), "");
  assert.deepEqual([unscaled("1,5", 60), unscaled("2.25", 60), scaled("90", 60), scaled("abc", 60)], [90, 135, "1,5", "abc"]);
  const domains: [string, string | null][] = [
    ["Exemple.FR", "exemple.fr"],
    ["https://www.exemple.fr/a?b#c", "exemple.fr"],
    ["*.exemple.fr", "exemple.fr"],
    ["http://moi:mdp@exemple.fr:8080", "exemple.fr"],
    ["café.fr", "café.fr"],
    ["localhost", "localhost"],
    ["a b", null],
    ["<b>", null],
    ["", null],
  ];
  for (const [text, domain] of domains) assert.equal(readDomain(text), domain, text);
  assert.deepEqual(readList('["a","b"]'), ["a", "b"]);
  for (const none of ['["a",1,"b"]', "{", "{}", '"a"']) assert.equal(readList(none), null, none);
});

test("the store's size, dates and troubles are said in words", () => {
  assert.deepEqual(
    [0, 812, 999.6, 8_421_000, 999_999, 1_234_567_890].map((bytes) => fileSize(bytes).replace(/\s/g, " ")),
    ["0 o", "812 o", "1 ko", "8,42 Mo", "1 Mo", "1,23 Go"],
  );
  const at = (text: string) => new Date(text).getTime() / 1000;
  const now = at("2026-11-19T16:42");
  assert.equal(moment(at("2026-11-19T09:05"), now), "aujourd’hui à 09:05");
  assert.equal(moment(at("2026-11-18T23:59"), now), "hier à 23:59");
  assert.equal(moment(at("2025-11-19T16:42"), now), "le 19 novembre 2025 à 16:42");
  assert.equal(since(at("2026-11-19T09:05"), now), "depuis 09:05");
  assert.equal(since(at("2026-11-18T09:05"), now), "depuis hier à 09:05");
  assert.equal(covered({ first: null, last: null }), "rien d’enregistré");
  assert.equal(covered({ first: now, last: now + 60 }), "le 19 novembre 2026");
  assert.equal(covered({ first: at("2024-03-03T08:00"), last: now }), "du 3 mars 2024 au 19 novembre 2026");
});

test("an effect in words: what is gained first, French figures, only what there is", () => {
  const effect = {
    spans: 9,
    seconds: 1768 * 3600,
    since: 1732233600,
    categories: [
      { category: "loisir", seconds: -576 * 3600 },
      { category: "travail", seconds: 0.2 },
    ],
    projects: [
      { id: 2, name: "Atelier", color: null, seconds: -35 * 60 },
      { id: 1, name: "Boutique", color: null, seconds: 1768 * 3600 },
    ],
    moves: [],
    months: [
      { month: "2024-11", seconds: 60 },
      { month: "2025-02", seconds: 120 },
    ],
    examples: [],
  };
  const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, " ").replace(/[\u2068\u2069]/g, "");
  assert.equal(
    plain(effectText(effect)),
    "+ 1 768 h Boutique, − 35 min Atelier, − 576 h Loisir, depuis nov. 2024.",
  );
  assert.deepEqual(
    filledMonths(effect.months).map(({ month, seconds }) => `${month} ${seconds}`),
    ["2024-11 60", "2024-12 0", "2025-01 0", "2025-02 120"],
  );
  assert.equal(effectText({ ...effect, spans: 0 }), "Rien ne change dans le passé.");
});

test("what is next in the history: past what cannot be taken back, and again in the order of the undoing", () => {
  const change = (id: number, undone: boolean, undoable = true) => ({ id, undone, undoable }) as Change;
  const ids = (way: "undo" | "redo", ...history: Change[]) => nextAct(history, way).map(({ id }) => id);
  const history = [change(5, true), change(4, false, false), change(3, true), change(2, false), change(1, false)];
  assert.deepEqual(ids("undo", ...history), [2]);
  assert.deepEqual(ids("redo", ...history), [3]);
  assert.deepEqual(ids("redo", change(2, false), change(1, true)), []);
  assert.deepEqual(ids("redo", change(2, true), change(1, true)), [1]);
  assert.deepEqual(ids("undo", change(2, true)), []);
});

test("clients that differ in case or accents are one, spelled as the first project does", () => {
  const names = ["Éole", "Ada", "EOLE ", null, "ada"];
  const projects = names.map((client, index) => ({ id: names.length - index, client }) as ProjectRow);
  assert.deepEqual(clientsOf(projects), ["ada", "EOLE"]);
  assert.deepEqual(
    byClient(projects).map(({ client, rows }) => [client, rows.map(({ id }) => id)]),
    [
      ["ada", [4, 1]],
      ["EOLE", [5, 3]],
      ["", [2]],
    ],
  );
});

test("choices of an earlier version go from the window into the store, unless that has them", async () => {
  const kept = new Map([
    ["orvanta.sheet", '{"hours":"decimal"}'],
    ["orvanta.periodGroup", '"app"'],
    ["orvanta.place", '{"view":"rules"}'],
  ]);
  Object.assign(globalThis, {
    localStorage: {
      getItem: (key: string) => kept.get(key) ?? null,
      setItem: (key: string, value: string) => void kept.set(key, value),
      removeItem: (key: string) => void kept.delete(key),
    },
  });
  const sent: unknown[] = [];
  const call = async (route: string, body: object) => {
    if (route === "page.mark") sent.push(body);
    return { periodGroup: "site" } as never;
  };
  await recall({ call });
  assert.deepEqual(sent, [{ key: "sheet", value: { hours: "decimal" } }]);
  assert.deepEqual([...kept.keys()], ["orvanta.place"]);
  const text = (key: string) => load(key, "", (value) => typeof value === "string");
  assert.deepEqual([text("periodGroup"), text("singleKeys")], ["site", ""]);
  save("periodGroup", "client");
  assert.deepEqual([text("periodGroup"), sent.length, kept.size], ["client", 2, 1]);
});
