// Serves the browser build's site (build-web/site) on 127.0.0.1: its files only, with
// the types a browser needs (application/wasm lets it compile while downloading), no
// caching (a rebuilt game is loaded at once) and a content security policy that lets the
// page run its WebAssembly and talk to its own origin and, when given, the promotion
// server. Node's own modules only.
//
//   node tools/web/serve.mjs --root DIR [--port N] [--promo-origin http://127.0.0.1:P]
// Prints "serving http://127.0.0.1:PORT/" once it listens (port 0 picks a free one).
import { createServer } from "node:http";
import { createReadStream, promises as fsp } from "node:fs";
import path from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".ttf": "font/ttf",
};

export function parseArgs(argv) {
  const o = { root: "", port: 8000, promoOrigin: "" };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(a + " needs a value");
      return argv[++i];
    };
    if (a === "--help" || a === "-h") {
      o.help = true;
    } else if (a === "--root") {
      o.root = value();
    } else if (a === "--port") {
      o.port = Number(value());
      if (!Number.isInteger(o.port) || o.port < 0 || o.port > 65535) throw new Error("--port needs 0 to 65535");
    } else if (a === "--promo-origin") {
      o.promoOrigin = value();
      if (!/^https?:\/\/[A-Za-z0-9.\-:\[\]]+$/.test(o.promoOrigin)) throw new Error("--promo-origin needs http://HOST:PORT");
    } else {
      throw new Error("unknown option " + a);
    }
  }
  if (!o.help && !o.root) throw new Error("--root DIR is required");
  return o;
}

// The server; server.allowConnect(origin) lets its pages fetch from one more origin.
export function startServer({ root, port = 0, promoOrigin = "" }) {
  const base = path.resolve(root);
  const connect = ["'self'"];
  if (promoOrigin) connect.push(promoOrigin);
  const policy = () => [
    "default-src 'self'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "connect-src " + connect.join(" "),
    "img-src 'self' blob: data:",
    "style-src 'self'",
  ].join("; ");
  const server = createServer(async (req, res) => {
    const headers = {
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
      "Content-Security-Policy": policy(),
      "Referrer-Policy": "no-referrer",
    };
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, headers).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400, headers).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.resolve(base, "." + name);
    // Nothing outside the site, whatever the path says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(404, headers).end();
      return;
    }
    try {
      const real = await fsp.realpath(file);
      if (!real.startsWith(base + path.sep)) throw new Error("outside");
      const stat = await fsp.stat(real);
      if (!stat.isFile()) throw new Error("not a file");
      headers["Content-Type"] = TYPES[path.extname(real)] || "application/octet-stream";
      headers["Content-Length"] = stat.size;
      res.writeHead(200, headers);
      if (req.method === "HEAD") res.end();
      else createReadStream(real).pipe(res);
    } catch {
      res.writeHead(404, headers).end();
    }
  });
  server.allowConnect = (origin) => connect.push(origin);
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

if (import.meta.url === "file://" + process.argv[1]) {
  let o;
  try {
    o = parseArgs(process.argv.slice(2));
  } catch (e) {
    console.error("serve: " + e.message + " (see --help)");
    process.exit(2);
  }
  if (o.help) {
    console.log("usage: node tools/web/serve.mjs --root DIR [--port N] [--promo-origin http://HOST:PORT]");
    process.exit(0);
  }
  const server = await startServer(o);
  console.log("serving http://127.0.0.1:" + server.address().port + "/");
}
