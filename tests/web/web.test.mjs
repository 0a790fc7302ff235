// The browser build in headless Chromium (Debian's), driven through puppeteer-core:
//  - the whole trip played inside the page with the desktop program's options writes the
//    desktop program's trace line for line (file paths masked), and its pictures (the
//    tour's contact sheet of every scene, the captured photo and its gallery copy) match
//    the native ones within one step per channel;
//  - the page in real time reaches the main menu and answers a real click on Play;
//  - a reload keeps the data folder (the settings) through IndexedDB;
//  - a browser without WebAssembly or without storage gets a clear message.
// Run by tools/test.sh --web, which builds both programs first. Needs VOYAGE_NATIVE (the
// desktop program), VOYAGE_SITE (build-web/site) and VOYAGE_SOURCE_DIR in the environment.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import puppeteer from "puppeteer-core";
import { PNG } from "pngjs";
import { startServer } from "../../tools/web/serve.mjs";

const run = promisify(execFile);
const native = process.env.VOYAGE_NATIVE;
const promoServer = process.env.VOYAGE_PROMO_SERVER;
const promoRoot = process.env.VOYAGE_PROMO_ROOT;
const site = process.env.VOYAGE_SITE;
const sourceDir = process.env.VOYAGE_SOURCE_DIR;
const chromium = process.env.VOYAGE_CHROMIUM || "/usr/bin/chromium";
const scriptPath = path.join(sourceDir, "tests/e2e/whole_trip.script");
// Where the test's files go inside the page (its memory file system).
const WORK = "/work";
// The desktop window's size; the main menu's Play button in its pixels (whole_trip.script
// taps it at design point 519, 470).
const WINDOW = { w: 720, h: 1280 };
const PLAY = { x: 583.875, y: 653.333 };
const PLAY_READY_AT = 10.0; // game seconds: the script taps Play then
// The story's Next, tapped at 11.5 s.
const NEXT = { x: 630, y: 1146.667 };
const NEXT_READY_AT = 11.5;

let server;
let browser;
let scratch;
let base;

before(async () => {
  for (const [name, value] of Object.entries({ VOYAGE_NATIVE: native, VOYAGE_SITE: site, VOYAGE_SOURCE_DIR: sourceDir })) {
    assert.ok(value, name + " is not set (run tools/test.sh --web)");
  }
  scratch = mkdtempSync(path.join(os.tmpdir(), "voyage-web-"));
  server = await startServer({ root: site, port: 0 });
  base = "http://127.0.0.1:" + server.address().port + "/";
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=no-user-gesture-required", "--window-size=800,1000",
  ];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args,
    userDataDir: path.join(scratch, "profile"),
    protocolTimeout: 600_000,
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function openPage(query = "?wait") {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  await page.goto(base + "index.html" + query);
  return { page, errors };
}

// Runs the game in the page with these options; its status, the wall time of the run and
// the named files of the page's file system (base64), read once the run has ended.
async function runInPage(page, args, files, inputs = {}) {
  await page.evaluate(() => voyage.ready);
  return page.evaluate(
    async (args, files, inputs, work) => {
      FS.mkdirTree(work);
      for (const [name, text] of Object.entries(inputs)) {
        FS.mkdirTree(name.slice(0, name.lastIndexOf("/")));
        FS.writeFile(name, text);
      }
      const start = performance.now();
      const status = await voyage.run(args);
      const ms = performance.now() - start;
      const out = {};
      const toBase64 = (bytes) => {
        let s = "";
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return btoa(s);
      };
      for (const f of files) {
        try {
          out[f] = toBase64(FS.readFile(f));
        } catch (e) {
          out[f] = null;
        }
      }
      return { status, ms, files: out };
    },
    args, files, inputs, WORK);
}

// The trace with the run's own folders replaced by names, one entry a line.
function maskedTrace(text, folders) {
  let t = text;
  for (const [from, to] of folders) t = t.split(from).join(to);
  return t.split("\n").filter((l) => l.length > 0);
}

// Pixels that differ between two PNG files, and by how much at most (one channel), inside
// the boxes ([x, y, w, h]) and outside them.
function comparePng(a, b, boxes = null) {
  const pa = PNG.sync.read(a);
  const pb = PNG.sync.read(b);
  if (pa.width !== pb.width || pa.height !== pb.height) {
    return { sameSize: false, size: [pa.width, pa.height, pb.width, pb.height] };
  }
  const inside = (x, y) => !boxes || boxes.some(([bx, by, bw, bh]) => x >= bx && x < bx + bw && y >= by && y < by + bh);
  const part = () => ({ differing: 0, most: 0, first: null });
  const parts = { in: part(), out: part() };
  for (let i = 0; i < pa.data.length; i += 4) {
    let d = 0;
    for (let c = 0; c < 4; ++c) d = Math.max(d, Math.abs(pa.data[i + c] - pb.data[i + c]));
    if (d === 0) continue;
    const x = (i / 4) % pa.width;
    const y = Math.floor(i / 4 / pa.width);
    const p = parts[inside(x, y) ? "in" : "out"];
    ++p.differing;
    p.most = Math.max(p.most, d);
    if (!p.first) p.first = { x, y };
  }
  return { sameSize: true, ...parts, pixels: pa.width * pa.height };
}

function describe(name, part) {
  return `${name}: ${part.differing} pixels differ, by at most ${part.most}` +
    (part.first ? ` (first at ${part.first.x},${part.first.y})` : "");
}

// A page that fails stops its run without an end: every test has a time limit.
test("the whole trip in the page writes the desktop program's trace and pictures", { timeout: 300_000 }, async () => {
  const nd = path.join(scratch, "native");
  const options = (data, script, trace, tour) =>
    ["--headless", "--data", data, "--script", script, "--trace", trace, "--tour", tour];

  const t0 = performance.now();
  await run(native, options(nd + "/data", scriptPath, nd + "/trace.jsonl", nd + "/tour"), {
    maxBuffer: 64 << 20,
  });
  const nativeMs = performance.now() - t0;

  const { page, errors } = await openPage();
  const w = WORK;
  const pictures = ["tour/sheet.png", "data/GalleryImageName.png", "data/gallery/photo-0001.png"];
  const result = await runInPage(
    page,
    options(w + "/data", w + "/whole_trip.script", w + "/trace.jsonl", w + "/tour"),
    [w + "/trace.jsonl", w + "/tour/tiles.json", ...pictures.map((p) => w + "/" + p)],
    { [w + "/whole_trip.script"]: readFileSync(scriptPath, "utf8") },
  );
  assert.equal(result.status, 0, "the run in the page ended with status " + result.status);

  const nativeTrace = maskedTrace(readFileSync(nd + "/trace.jsonl", "utf8"), [
    [nd + "/data", "<data>"], [nd + "/tour", "<tour>"], [scriptPath, "<script>"],
  ]);
  const webTrace = maskedTrace(Buffer.from(result.files[w + "/trace.jsonl"], "base64").toString("utf8"), [
    [w + "/data", "<data>"], [w + "/tour", "<tour>"], [w + "/whole_trip.script", "<script>"],
  ]);
  const firstDifference = nativeTrace.findIndex((line, i) => line !== webTrace[i]);
  assert.equal(firstDifference, -1,
    "first different line " + (firstDifference + 1) + ":\n native: " + nativeTrace[firstDifference] +
    "\n    web: " + webTrace[firstDifference]);
  assert.equal(webTrace.length, nativeTrace.length);
  assert.ok(nativeTrace.length > 10000, "the trip's trace is far too short: " + nativeTrace.length);

  assert.equal(Buffer.from(result.files[w + "/tour/tiles.json"], "base64").toString("utf8"),
    readFileSync(nd + "/tour/tiles.json", "utf8").split(nd + "/tour").join(w + "/tour"));
  // What the game drew (each scene's tile of the contact sheet, the captured photo and
  // its copy in the gallery) is the same to the pixel. The contact sheet's labels under
  // the tiles may differ by two steps: the tour blends them in with SDL's blitter, whose
  // x86 build (the desktop's) takes its SIMD alpha blend and whose WebAssembly build its
  // plain C one, and the two round differently.
  const tiles = JSON.parse(readFileSync(nd + "/tour/tiles.json", "utf8")).map((t) => t.box);
  for (const p of pictures) {
    const mine = result.files[w + "/" + p];
    assert.ok(mine, "the page wrote no " + p);
    const c = comparePng(readFileSync(path.join(nd, p)), Buffer.from(mine, "base64"),
      p === "tour/sheet.png" ? tiles : null);
    if (process.env.VOYAGE_WEB_KEEP) {
      writeFileSync(path.join(process.env.VOYAGE_WEB_KEEP, p.replace(/\//g, "_")), Buffer.from(mine, "base64"));
      writeFileSync(path.join(process.env.VOYAGE_WEB_KEEP, "native_" + p.replace(/\//g, "_")), readFileSync(path.join(nd, p)));
    }
    assert.ok(c.sameSize, p + ": sizes differ " + JSON.stringify(c.size));
    console.log("# " + describe(p + (p === "tour/sheet.png" ? ", the scenes' tiles" : ""), c.in));
    assert.equal(c.in.differing, 0, describe(p, c.in));
    if (p === "tour/sheet.png") {
      console.log("# " + describe(p + ", the labels", c.out));
      assert.ok(c.out.most <= 2, describe(p + ", the labels", c.out));
    }
  }

  assert.deepEqual(errors, [], "the page reported errors");
  // The saved photo is offered as a download.
  const download = await page.$eval("a.photo-download", (a) => a.download);
  assert.equal(download, "photo-0001.png");

  const frames = JSON.parse(nativeTrace[nativeTrace.length - 1]).frame;
  console.log(`# frame time over the trip's ${frames} frames (headless, unpaced): native ` +
    `${(nativeMs / frames).toFixed(3)} ms, browser ${(result.ms / frames).toFixed(3)} ms ` +
    `(${(result.ms / nativeMs).toFixed(2)} x)`);
  await page.close();
});

// The page's trace so far, as parsed lines.
async function pageTrace(page, file) {
  const text = await page.evaluate((f) => {
    try {
      return new TextDecoder().decode(FS.readFile(f));
    } catch {
      return "";
    }
  }, file);
  return text.split("\n").filter((l) => l.endsWith("}")).map((l) => JSON.parse(l));
}

async function waitForTrace(page, file, what, predicate, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const lines = await pageTrace(page, file);
    const found = predicate(lines);
    if (found) return found;
    if (Date.now() > deadline) {
      throw new Error("no " + what + " after " + seconds + " s; the trace ends with " +
        JSON.stringify(lines.slice(-3)));
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

test("the page in real time reaches the main menu, answers a click on Play and a finger on Next, and a reload keeps the settings", { timeout: 240_000 }, async () => {
  const { page, errors } = await openPage();
  await page.setViewport({ width: 800, height: 1000, hasTouch: true });
  const live = WORK + "/live.jsonl";
  await page.evaluate(() => voyage.ready);
  await page.evaluate((work) => FS.mkdirTree(work), WORK);
  // The page's own options, with a trace to follow the game by.
  page.evaluate((trace) => {
    voyage.run(voyage.defaultArgs.concat(["--trace", trace]));
  }, live);

  const menu = await waitForTrace(page, live, "main menu",
    (ls) => ls.find((l) => l.ev === "scene" && l.name === "MainMenu"), 60);
  assert.ok(menu.t < PLAY_READY_AT);
  const box = await page.$eval("#canvas", (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  assert.ok(box.w > 0 && Math.abs(box.w / box.h - WINDOW.w / WINDOW.h) < 0.01, "the canvas keeps the phone's aspect: " + JSON.stringify(box));
  const onPage = (p) => [box.x + (p.x * box.w) / WINDOW.w, box.y + (p.y * box.h) / WINDOW.h];
  // (Exports are called directly: ccall while the game waits in SDL_Delay would take the
  // call for one that waits, and hand back a promise.)
  const reachGameTime = (at) => page.waitForFunction(
    (at) => Module._voyage_phone_frame() * Module._voyage_phone_frame_interval() >= at,
    { timeout: 60_000, polling: 100 }, at);
  // Within two CSS pixels of the page (SDL takes whole ones) in the window's pixels.
  const slack = (2 * WINDOW.w) / box.w + 1;
  const touchEnded = async (after, what) => {
    const t = await waitForTrace(page, live, what, (ls) => ls.slice(after).find((l) => l.ev === "touch" && l.phase === "ended"), 20);
    assert.equal(t.blocked, false);
    return t;
  };

  // The menu's buttons are in place by the game time the script taps Play.
  const wallAtMenu = Date.now();
  await reachGameTime(PLAY_READY_AT);
  console.log(`# real time: game seconds ${menu.t} to ${PLAY_READY_AT} took ${((Date.now() - wallAtMenu) / 1000).toFixed(2)} s of wall time`);
  let seen = (await pageTrace(page, live)).length;
  await page.mouse.click(...onPage(PLAY));
  const click = await touchEnded(seen, "the click's touch");
  assert.ok(Math.abs(click.px - PLAY.x) <= slack && Math.abs(click.py - PLAY.y) <= slack,
    "the click arrived at " + click.px + "," + click.py);
  await waitForTrace(page, live, "the story after Play",
    (ls) => ls.some((l) => l.ev === "scene" && l.name === "GamePlaySceneStory"), 30);

  // A finger on the story's Next.
  await reachGameTime(NEXT_READY_AT);
  seen = (await pageTrace(page, live)).length;
  await page.touchscreen.tap(...onPage(NEXT));
  const tap = await touchEnded(seen, "the finger's touch");
  assert.ok(Math.abs(tap.px - NEXT.x) <= slack && Math.abs(tap.py - NEXT.y) <= slack,
    "the finger arrived at " + tap.px + "," + tap.py);
  await waitForTrace(page, live, "the map after Next",
    (ls) => ls.some((l) => l.ev === "scene" && l.name === "GamePlaySceneSelection"), 30);

  // The settings reach IndexedDB as the game writes them (their fsync) and the page's
  // writes every second: once they have stood still for longer, a reload finds them there.
  const readSettings = () => page.evaluate(() => new TextDecoder().decode(FS.readFile("/data/settings.json")));
  let settingsBefore = await readSettings();
  for (let i = 0; i < 10; ++i) {
    await new Promise((r) => setTimeout(r, 2500));
    const now = await readSettings();
    if (now === settingsBefore) break;
    settingsBefore = now;
  }
  assert.ok(settingsBefore.includes("touchState"), "no settings written: " + settingsBefore);
  // A page that is still the old one (its frame loop busy when the reload was asked)
  // would answer from its memory: the new one is told by the mark it lacks.
  await page.evaluate(() => (window.beforeReload = true));
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => !window.beforeReload && typeof voyage === "object" && voyage.ready !== null,
    { timeout: 60_000, polling: 100 });
  const settingsAfter = await page.evaluate(async () => {
    await voyage.ready;
    return new TextDecoder().decode(FS.readFile("/data/settings.json"));
  });
  assert.equal(settingsAfter, settingsBefore);
  assert.ok(await page.evaluate(() => voyage.storageKept));
  assert.deepEqual(errors, [], "the page reported errors");
  await page.close();
});

// Starts the local promotion server answering pages of this origin; its address.
async function startPromoServer(origin, extra = []) {
  const child = spawn(promoServer, ["--root", promoRoot, "--port", "0", "--cors", origin, "--quiet", ...extra],
    { stdio: ["ignore", "pipe", "inherit"] });
  const port = await new Promise((resolve, reject) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d;
      const m = /listening on (\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    });
    child.once("exit", (code) => reject(new Error("promo_server ended with " + code)));
  });
  return { child, address: "http://127.0.0.1:" + port };
}

// Each transfer's error text is libcurl's on the desktop and the browser's in the page.
const maskTransferErrors = (lines) =>
  lines.map((l) => l.replace(/("text":"(?:http|download): (?:[^"\\]|\\.)*?failed: )(?:[^"\\]|\\.)*"/, "$1<error>\""));

// The trip's first 30 s (the launch's promotion requests and downloads, the main menu, the
// first scenes) against the local promotion server, natively and in the page.
async function promoRun(name, serverArgs) {
  const promo = await startPromoServer(base.replace(/\/$/, ""), serverArgs);
  server.allowConnect(promo.address);
  try {
    const nd = path.join(scratch, "promo-native-" + name);
    mkdirSync(nd, { recursive: true });
    const options = (data, script, trace) =>
      ["--headless", "--data", data, "--script", script, "--trace", trace, "--seconds", "30",
       "--promo-server", promo.address];
    await run(native, options(nd + "/data", scriptPath, nd + "/trace.jsonl"), { maxBuffer: 64 << 20 });
    const { page, errors } = await openPage();
    const w = WORK + "/promo-" + name;
    // The data folder in IndexedDB, as the page keeps it: the downloads end (and are
    // fsynced) while the frame loop waits for them.
    const data = "/data/promo-" + name;
    const result = await runInPage(page, options(data, w + "/trip.script", w + "/trace.jsonl"),
      [w + "/trace.jsonl"], { [w + "/trip.script"]: readFileSync(scriptPath, "utf8") });
    await page.close();
    assert.equal(result.status, 0);
    return {
      native: maskedTrace(readFileSync(nd + "/trace.jsonl", "utf8"), [[nd + "/data", "<data>"]]),
      web: maskedTrace(Buffer.from(result.files[w + "/trace.jsonl"], "base64").toString("utf8"),
        [[data, "<data>"]]),
      errors,
    };
  } finally {
    promo.child.kill();
  }
}

test("against the local promotion server the page's fetches give the desktop program's trace", { timeout: 300_000 }, async (t) => {
  assert.ok(promoServer && promoRoot, "VOYAGE_PROMO_SERVER and VOYAGE_PROMO_ROOT are not set");
  const cases = [
    { name: "answers", server: [], ok: true },
    { name: "status-500", server: ["--status", "500"], ok: false },
    { name: "cut-body", server: ["--cut-body"], ok: false },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const r = await promoRun(c.name, c.server);
      const done = r.native.filter((l) => /"ev":"http_done"/.test(l));
      assert.ok(done.length > 0, "no request was made");
      assert.equal(done.some((l) => l.includes('"ok":true')), c.ok, done.slice(0, 3).join("\n"));
      const nativeTrace = maskTransferErrors(r.native);
      const webTrace = maskTransferErrors(r.web);
      const firstDifference = nativeTrace.findIndex((line, i) => line !== webTrace[i]);
      assert.equal(firstDifference, -1,
        "first different line " + (firstDifference + 1) + ":\n native: " + nativeTrace[firstDifference] +
        "\n    web: " + webTrace[firstDifference]);
      assert.equal(webTrace.length, nativeTrace.length);
      assert.deepEqual(r.errors.filter((e) => !/Failed to load resource/.test(e)), [], "the page reported errors");
    });
  }
});

test("a browser without WebAssembly or without storage is told so", { timeout: 120_000 }, async () => {
  const cases = [
    { name: "no WebAssembly", hide: "WebAssembly", expect: /no WebAssembly/, where: "#status" },
    { name: "no IndexedDB", hide: "indexedDB", expect: /keeps no storage/, where: "#notices" },
  ];
  for (const c of cases) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((name) => {
      Object.defineProperty(window, name, { value: undefined, configurable: true });
    }, c.hide);
    await page.goto(base + "index.html?wait");
    await page.waitForFunction((where, source) => new RegExp(source).test(document.querySelector(where).textContent),
      { timeout: 30_000 }, c.where, c.expect.source);
    await page.close();
  }
});
