// The page around the game: checks what the browser offers, keeps the game's data folder
// in IndexedDB (settings, captures, the gallery survive a reload), starts the game and
// plays the phone's links and downloads.
//
//   index.html            the game in real time: the canvas takes the mouse and touches
//   index.html?wait       loads everything and waits: voyage.run(args) starts a run (tests)
// The folder serving the page may hold config.json, {"args": [...]}, added to the game's
// options (tools/serve-web.sh puts the local promotion server there).
"use strict";

const DATA_DIR = "/data";
// The data folder is written to IndexedDB this often while the game runs. A file the game
// fsyncs (the settings, a finished download) goes there at once: Emscripten's fsync syncs
// its mount. This catches the rest (captures, and the photos this page saves itself).
const SYNC_MS = 1000;
const DEFAULT_ARGS = ["--window", "720x1280", "--data", DATA_DIR + "/", "--open-urls"];

const statusLine = document.getElementById("status");
const notices = document.getElementById("notices");

function showStatus(text, isError) {
  statusLine.textContent = text;
  statusLine.classList.toggle("error", !!isError);
  statusLine.hidden = !text;
}

function notice(node) {
  const box = document.createElement("div");
  box.className = "notice";
  box.append(node);
  notices.append(box);
  return box;
}

let storageKept = true;
let syncing = false;
let syncAgain = false;

// Writes the data folder to IndexedDB; resolves when it is written (or cannot be).
function persist() {
  if (!storageKept) return Promise.resolve(false);
  if (syncing) {
    syncAgain = true;
    return new Promise((resolve) => setTimeout(() => resolve(persist()), SYNC_MS / 4));
  }
  syncing = true;
  return new Promise((resolve) => {
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn("voyage: the data folder could not be written to IndexedDB", err);
      resolve(!err);
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  });
}

const voyagePage = {
  // The saved photo, offered as a download (a phone puts it in its gallery).
  offerDownload(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.textContent = "Download the photo " + name;
    link.className = "photo-download";
    const box = notice(link);
    link.addEventListener("click", () => setTimeout(() => box.remove(), 0));
  },
};

// A link the game opens once the parental gate has been passed: web pages in a new tab,
// store links as the store's web page. Anything else is refused.
function voyageOpenUrl(url) {
  let address = url;
  const market = /^market:\/\/details\?id=([A-Za-z0-9._]+)/.exec(url);
  if (market) address = "https://play.google.com/store/apps/details?id=" + market[1];
  if (!/^https?:\/\//i.test(address)) return false;
  const tab = window.open(address, "_blank", "noopener,noreferrer");
  // With noopener the browser hands back no window even when it opened one.
  return tab !== undefined;
}

let exitResolve = null;
let started = false;

const voyage = {
  ready: null,
  // Runs the game with these options (the `voyage` command line); resolves with its exit
  // status once the run has ended and the data folder is written.
  run(args) {
    if (started) return Promise.reject(new Error("the game has run in this page already"));
    started = true;
    showStatus("");
    const done = new Promise((resolve) => (exitResolve = resolve));
    const timer = setInterval(persist, SYNC_MS);
    Module.callMain(args);
    return done.then(async (status) => {
      clearInterval(timer);
      await persist();
      return status;
    });
  },
  persist,
  defaultArgs: DEFAULT_ARGS,
  get storageKept() {
    return storageKept;
  },
};

function fail(text) {
  showStatus(text, true);
  throw new Error(text);
}

function boot() {
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("This browser cannot run the game: it has no WebAssembly. Try a current Chrome, Firefox, Safari or Edge.");
  }
  const waitForRun = new URLSearchParams(location.search).has("wait");
  let readyResolve;
  voyage.ready = new Promise((resolve) => (readyResolve = resolve));

  window.Module = {
    canvas: document.getElementById("canvas"),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onVoyageExit: (status) => exitResolve && exitResolve(status),
    setStatus: (text) => {
      if (!started) showStatus(text || "Starting…");
    },
    preRun: [
      () => {
        FS.mkdir(DATA_DIR);
        let db = null;
        try {
          db = typeof indexedDB === "object" && indexedDB ? indexedDB : null;
        } catch (e) {
          db = null; // some browsers throw on the mere access when storage is off
        }
        if (!db) {
          storageKept = false;
          return;
        }
        FS.mount(IDBFS, {}, DATA_DIR);
        Module.addRunDependency("data-folder");
        FS.syncfs(true, (err) => {
          if (err) {
            storageKept = false;
            console.warn("voyage: IndexedDB refused", err);
          }
          Module.removeRunDependency("data-folder");
        });
      },
    ],
    onRuntimeInitialized: () => {
      if (!storageKept) {
        notice(document.createTextNode(
          "This browser keeps no storage for this page: settings and photos last only until the page is closed."));
      }
      showStatus(waitForRun ? "" : "Starting…");
      readyResolve();
    },
  };
  // A long press is a touch held, not a menu.
  document.getElementById("canvas").addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("pagehide", () => persist());
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") persist();
  });

  const script = document.createElement("script");
  script.src = "voyage.js";
  script.onerror = () => fail("The game's files could not be loaded (voyage.js). Is the site served in full?");
  document.body.append(script);

  if (waitForRun) return;
  Promise.all([
    voyage.ready,
    fetch("config.json", { cache: "no-store" })
      .then((r) => (r.ok ? r.json() : {}))
      .catch(() => ({})),
  ]).then(([, config]) => {
    const extra = Array.isArray(config.args) ? config.args.filter((a) => typeof a === "string") : [];
    document.getElementById("canvas").focus();
    voyage.run(DEFAULT_ARGS.concat(extra)).then((status) =>
      showStatus(status === 0 ? "The voyage has ended. Reload the page to play again." :
        "The game stopped (status " + status + "). Reload the page to try again.", status !== 0));
  });
}

boot();
