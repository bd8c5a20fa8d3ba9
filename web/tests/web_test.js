#!/usr/bin/env node
// The page in a real browser: Debian's Chromium, headless, loads
// index.html from file:// with the browser's rules as they are, is handed
// pictures through its file input, and is checked against 6rntool: the
// canvas pixels, the saved 6RN bytes, the saved TGA and PNG pixels, the
// ZIP of all, the messages for damaged and foreign files, a cancel, the
// keyboard, a narrow window, and that no request leaves the page.
//
// usage: web_test.js INDEX.HTML BIN-DIR OUTPUT-DIR   (OUTPUT-DIR gets web-shown.png)
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const {execFileSync} = require("child_process");
const {pathToFileURL} = require("url");

const [pagePath, binDir, outDir] = process.argv.slice(2);
const browserPath = process.env.CHROMIUM || "/usr/bin/chromium";
let puppeteer;
try {
  puppeteer = require(path.join(__dirname, "node_modules", "puppeteer-core"));
} catch (error) {
  fail(`puppeteer-core is not installed in ${__dirname} (scripts/setup-deps runs npm ci there)`);
}
if (!fs.existsSync(browserPath)) fail(`no browser at ${browserPath} (Debian's chromium)`);

function fail(text) {
  console.error(`FAIL: ${text}`);
  process.exit(1);
}

let checks = 0;
function check(condition, text) {
  if (!condition) throw new Error(text);
  ++checks;
}

// ---- Pictures and the files 6rntool makes of them ----

function tga24(width, height, pixel) {
  const header = Buffer.alloc(18);
  header[2] = 2;
  header.writeUInt16LE(width, 12);
  header.writeUInt16LE(height, 14);
  header[16] = 24;
  header[17] = 0x20;  // top row first
  const pixels = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = pixel(x, y);
      pixels.set([b, g, r], (y * width + x) * 3);
    }
  }
  return Buffer.concat([header, pixels]);
}

function sixRnHeader(width, height, layout) {
  const header = Buffer.alloc(1024);
  header[0] = 0x80;
  header[1] = 0xe8;
  header[4] = 0x02;
  header.writeUInt16LE(height, 160);
  header.writeUInt16LE(width, 162);
  header[168] = layout;
  return header;
}

// A PNG's pixels as top-first RGB (8-bit RGB or RGBA only).
function readPng(bytes) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      check(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0,
            "the PNG is not 8-bit RGB or RGBA without interlace");
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  return {width, height, rgb: channels === 3 ? rows : dropAlpha(rows)};
}

function dropAlpha(rgba) {
  const rgb = Buffer.alloc(rgba.length / 4 * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgb.set(rgba.subarray(i, i + 3), j);
  return rgb;
}

// An uncompressed TGA's pixels as top-first RGB, and its alpha bytes.
function readTga(bytes) {
  check(bytes[2] === 2, `TGA of image type ${bytes[2]}`);
  const width = bytes.readUInt16LE(12), height = bytes.readUInt16LE(14);
  const size = bytes[16] / 8;
  const topFirst = (bytes[17] & 0x20) !== 0;
  const data = bytes.subarray(18 + bytes[0]);
  check(data.length === width * height * size, "the TGA's data is not its size");
  const rgb = Buffer.alloc(width * height * 3);
  const alpha = new Set();
  for (let y = 0; y < height; ++y) {
    const stored = topFirst ? y : height - 1 - y;
    for (let x = 0; x < width; ++x) {
      const p = (stored * width + x) * size;
      rgb.set([data[p + 2], data[p + 1], data[p]], (y * width + x) * 3);
      if (size === 4) alpha.add(data[p + 3]);
    }
  }
  return {width, height, size, rgb, alpha};
}

// The members of a stored ZIP, each CRC checked.
function readZip(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  check(end >= 0, "no end of the ZIP's directory");
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const members = {};
  for (let k = 0; k < count; ++k) {
    check(bytes.readUInt32LE(at) === 0x02014b50, "a broken ZIP directory");
    const method = bytes.readUInt16LE(at + 10), crc = bytes.readUInt32LE(at + 16);
    const size = bytes.readUInt32LE(at + 20), nameLength = bytes.readUInt16LE(at + 28);
    const offset = bytes.readUInt32LE(at + 42);
    const name = bytes.toString("utf8", at + 46, at + 46 + nameLength);
    check(method === 0, `${name} is not stored`);
    const local = offset + 30 + bytes.readUInt16LE(offset + 26) + bytes.readUInt16LE(offset + 28);
    members[name] = bytes.subarray(local, local + size);
    check(zlib.crc32 === undefined || zlib.crc32(members[name]) === crc, `${name}: wrong CRC-32`);
    check(crc32(members[name]) === crc, `${name}: wrong CRC-32`);
    at += 46 + nameLength + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return members;
}

function crc32(bytes) {
  let c = ~0;
  for (const byte of bytes) {
    c ^= byte;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

function makePictures(dir) {
  const tool = (...args) => execFileSync(path.join(binDir, "6rntool"), args, {stdio: "pipe"});
  const at = (name) => path.join(dir, name);
  fs.writeFileSync(at("in.tga"), tga24(97, 61, (x, y) => [(x * 7 + y) % 256, (y * 5) % 256, (x * y) % 256]));
  tool("encode", at("in.tga"), at("encoded.6rn"));
  tool("encode", at("in.tga"), at("plain.6rn"), "--plain");
  tool("png", at("encoded.6rn"), at("shown.png"));
  tool("encode", at("shown.png"), at("from-png.6rn"));
  execFileSync("convert", [at("shown.png"), "-quality", "95", at("photo.jpg")]);
  const encoded = fs.readFileSync(at("encoded.6rn"));
  fs.writeFileSync(at("cut.6rn"), encoded.subarray(0, 2000));
  fs.writeFileSync(at("notes.txt"), "not a picture at all\n");
  fs.writeFileSync(at("huge.6rn"), Buffer.concat([sixRnHeader(65535, 65535, 11), Buffer.alloc(6)]));
  // Odd but readable: a run of count 0 and data in front of the first line.
  const record = (r, g, b, count) => Buffer.from([r, g, b, 255, count & 0xff, count >> 8]);
  fs.writeFileSync(at("odd.6rn"), Buffer.concat([sixRnHeader(2, 1, 11), Buffer.alloc(6), record(1, 2, 3, 1),
                                                 record(9, 9, 9, 0), record(4, 5, 6, 1)]));
  // Wider than a canvas: shown shrunk, saved whole.
  fs.writeFileSync(at("wide.tga"), tga24(40000, 2, (x, y) => [x % 256, y * 200, (x >> 8) % 256]));
  tool("encode", at("wide.tga"), at("wide.6rn"));
  // Long enough to decode that a cancel finds it working: 8000 x 6000 plain.
  const big = Buffer.alloc(1024 + 8000 * 6000 * 4, 0xff);
  sixRnHeader(8000, 6000, 2).copy(big);
  fs.writeFileSync(at("big.6rn"), big);
}

// ---- The page ----

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "korv-web-"));
  const downloads = path.join(scratch, "downloads");
  fs.mkdirSync(downloads);
  fs.mkdirSync(outDir, {recursive: true});
  const at = (name) => path.join(scratch, name);
  makePictures(scratch);
  const reference = readPng(fs.readFileSync(at("shown.png")));

  const browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: true,
    // As root Chromium runs only without its sandbox; nothing else of the
    // browser's rules is relaxed.
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
  const problems = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1000, height: 800});
    const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(`console: ${message.text()}`);
    });
    page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));

    const cdp = await browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {behavior: "allowAndName", downloadPath: downloads,
                                                   eventsEnabled: true});
    const downloaded = [];
    const waiting = [];
    const names = {};
    cdp.on("Browser.downloadWillBegin", (event) => { names[event.guid] = event.suggestedFilename; });
    cdp.on("Browser.downloadProgress", (event) => {
      if (event.state !== "completed") return;
      const file = {name: names[event.guid], bytes: fs.readFileSync(path.join(downloads, event.guid))};
      if (waiting.length > 0) waiting.shift()(file);
      else downloaded.push(file);
    });
    const nextDownload = () => downloaded.length > 0 ? Promise.resolve(downloaded.shift()) : new Promise(
        (resolve, reject) => {
          const timer = setTimeout(() => reject(new Error("no download came")), 15000);
          waiting.push((file) => {
            clearTimeout(timer);
            resolve(file);
          });
        });

    await page.goto(pageUrl);
    const card = (name) => `article[data-name="${name}"]`;
    const settled = (names) => page.waitForFunction(
        (selectors) => selectors.every((s) => {
          const state = document.querySelector(s)?.dataset.state;
          return state === "shown" || state === "failed" || state === "cancelled";
        }),
        {timeout: 30000}, names.map(card));
    const text = (selector) => page.$eval(selector, (e) => e.textContent);

    // The keyboard reaches the picker and the controls in order.
    const focusOrder = [];
    for (let k = 0; k < 3; ++k) {
      await page.keyboard.press("Tab");
      focusOrder.push(await page.evaluate(() => document.activeElement.id));
    }
    check(focusOrder.join() === "choose,all-format,all-packing", `focus order ${focusOrder}`);

    const given = ["encoded.6rn", "plain.6rn", "shown.png", "in.tga", "cut.6rn", "notes.txt",
                   "huge.6rn", "wide.6rn", "photo.jpg", "odd.6rn"];
    await (await page.$("#files")).uploadFile(...given.map(at));
    await settled(given);

    // Both layouts show 6rntool png's pixels.
    for (const name of ["encoded.6rn", "plain.6rn", "shown.png", "in.tga"]) {
      check(await page.$eval(card(name), (e) => e.dataset.state) === "shown", `${name} is not shown`);
      const pixels = Buffer.from(await page.$eval(`${card(name)} canvas`, (canvas) => {
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        return btoa(String.fromCharCode(...data));
      }), "base64");
      check(dropAlpha(pixels).equals(reference.rgb), `${name}: the canvas differs from 6rntool png's pixels`);
    }
    check((await text(`${card("encoded.6rn")} .facts`)).startsWith("97 x 61 pixels, encoded 6RN (layout 11)"),
          `facts: ${await text(`${card("encoded.6rn")} .facts`)}`);
    check((await text(`${card("plain.6rn")} .facts`)).startsWith("97 x 61 pixels, plain 6RN (layout 2)"),
          "the plain 6RN's facts");
    const odd = await text(`${card("odd.6rn")} .facts`);
    check(odd.endsWith("6 data bytes in front of the first line, 1 run of count 0"), `odd.6rn: ${odd}`);
    check((await text(`${card("photo.jpg")} .facts`)).startsWith("97 x 61 pixels, JPEG, decoded by the browser"),
          "the JPEG's facts");

    // Damaged, foreign and oversized files: the library's words, no canvas.
    const messages = {
      "cut.6rn": "encoded data of 976 bytes is not a whole number of 6-byte records",
      "notes.txt": "not a 6RN, TGA, PNG or JPEG picture",
      "huge.6rn": "the picture is 65535 x 65535, more than the 268435456 pixels allowed",
    };
    for (const [name, expected] of Object.entries(messages)) {
      const message = await text(`${card(name)} .message`);
      check(await page.$eval(card(name), (e) => e.dataset.state) === "failed", `${name} was not refused`);
      check(message.includes(expected), `${name}: "${message}"`);
      check(await page.$eval(`${card(name)} .view`, (e) => e.hidden), `${name} shows a canvas`);
    }

    // Wider than a canvas: shown shrunk by the library.
    const wide = await page.$eval(`${card("wide.6rn")} canvas`, (c) => [c.width, c.height]);
    check(wide[0] === 32767, `wide.6rn is shown ${wide}`);
    check((await text(`${card("wide.6rn")} .facts`)).includes("shown shrunk to 32767 x"), "no word of shrinking");
    await page.screenshot({path: path.join(outDir, "web-shown.png"), fullPage: true});

    // Saved one at a time.
    const save = async (name, output) => {
      await page.select(`${card(name)} .format`, output);
      await page.click(`${card(name)} .save`);
      return nextDownload();
    };
    const saves = [
      ["in.tga", "6rn", "in.6rn", fs.readFileSync(at("encoded.6rn"))],
      ["in.tga", "6rn-plain", "in.6rn", fs.readFileSync(at("plain.6rn"))],
      ["shown.png", "6rn", "shown.6rn", fs.readFileSync(at("from-png.6rn"))],
      ["plain.6rn", "6rn", "plain.6rn", fs.readFileSync(at("encoded.6rn"))],
      ["wide.6rn", "6rn", "wide.6rn", fs.readFileSync(at("wide.6rn"))],
    ];
    for (const [name, output, savedName, bytes] of saves) {
      const file = await save(name, output);
      check(file.name === savedName, `${name} saved as ${file.name}`);
      check(file.bytes.equals(bytes), `${name} as ${output}: not the bytes of 6rntool encode`);
    }
    for (const [output, size] of [["tga24", 3], ["tga32", 4]]) {
      const file = await save("encoded.6rn", output);
      const tga = readTga(file.bytes);
      check(file.name === "encoded.tga" && tga.size === size, `${output}: ${file.name}, ${tga.size} bytes a pixel`);
      check(tga.rgb.equals(reference.rgb), `${output}: the pixels differ`);
      check(size === 3 || (tga.alpha.size === 1 && tga.alpha.has(255)), `${output}: alpha not 255`);
    }
    const png = readPng((await save("plain.6rn", "png")).bytes);
    check(png.width === 97 && png.rgb.equals(reference.rgb), "the saved PNG's pixels differ");

    // All at once, in one stored ZIP.
    await page.select("#all-format", "6rn");
    await page.select("#all-packing", "zip");
    await page.click("#save-all");
    const zip = await nextDownload();
    const members = readZip(zip.bytes);
    check(zip.name === "pictures.zip", `the ZIP is ${zip.name}`);
    check(Object.keys(members).sort().join() === "encoded.6rn,in.6rn,odd.6rn,photo.6rn,plain.6rn,shown.6rn,wide.6rn",
          `the ZIP holds ${Object.keys(members)}`);
    check(members["in.6rn"].equals(fs.readFileSync(at("encoded.6rn"))), "the ZIP's in.6rn differs");
    check(members["shown.6rn"].equals(fs.readFileSync(at("from-png.6rn"))), "the ZIP's shown.6rn differs");
    // Or one download each. A browser lets a page start only one download
    // without a click and asks the user about the rest (headless, it
    // refuses them), so here the page's own downloads are counted.
    await page.evaluate(() => {
      window.requestedDownloads = [];
      HTMLAnchorElement.prototype.click = function () { window.requestedDownloads.push(this.download); };
    });
    await page.select("#all-format", "tga24");
    await page.select("#all-packing", "each");
    await page.click("#save-all");
    await page.waitForFunction(() => window.requestedDownloads.length === 7, {timeout: 15000});
    const each = await page.evaluate(() => window.requestedDownloads.sort().join());
    check(each === "encoded.tga,in.tga,odd.tga,photo.tga,plain.tga,shown.tga,wide.tga", `one download each: ${each}`);

    // The keyboard toggles 1:1; a window as narrow as 200 % zoom scrolls
    // only down.
    await page.focus(`${card("encoded.6rn")} .zoom`);
    await page.keyboard.press("Enter");
    check(await page.$eval(`${card("encoded.6rn")} .zoom`, (e) => e.getAttribute("aria-pressed")) === "true",
          "Enter does not toggle 1:1");
    await page.setViewport({width: 500, height: 400});
    const [scrollWidth, clientWidth] = await page.evaluate(
        () => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    check(scrollWidth <= clientWidth, `the page is ${scrollWidth} wide in a window of ${clientWidth}`);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({path: path.join(outDir, "web-narrow.png")});
    await page.setViewport({width: 1000, height: 800});

    // A long decode is cancelled; the next picture is decoded by a new worker.
    await (await page.$("#files")).uploadFile(at("big.6rn"));
    await page.waitForSelector("#work:not([hidden])");
    await page.click("#cancel");
    await settled(["big.6rn"]);
    check(await page.$eval(card("big.6rn"), (e) => e.dataset.state) === "cancelled", "big.6rn was not cancelled");
    await page.$eval(card("encoded.6rn"), (e) => e.remove());
    await (await page.$("#files")).uploadFile(at("encoded.6rn"));
    await settled(["encoded.6rn"]);
    check(await page.$eval(card("encoded.6rn"), (e) => e.dataset.state) === "shown", "no decode after a cancel");

    // Nothing but the page itself was requested.
    const foreign = requests.filter((url) => url !== pageUrl && !/^(data|blob):/.test(url));
    check(foreign.length === 0, `requests left the page: ${foreign.join(", ")}`);
    check(problems.length === 0, problems.join("\n"));

    // The page's policy refuses any connection its script might try.
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    for (const directive of ["default-src 'none'", "connect-src 'none'", "worker-src blob:", "'wasm-unsafe-eval'"]) {
      check(policy.includes(directive), `the policy lacks ${directive}: ${policy}`);
    }
    const tried = await page.evaluate(() => fetch("http://127.0.0.1:9/").then(() => "fetched", () => "refused"));
    check(tried === "refused", "a fetch was allowed");
    check(!requests.some((url) => url.startsWith("http")), "a fetch went out");
    problems.length = 0;  // the browser's reports of that refusal

    // From a static host the page works the same.
    const server = require("http").createServer((request, response) => {
      response.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
      response.end(fs.readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const served = await browser.newPage();
      served.on("pageerror", (error) => problems.push(`served page: ${error.message}`));
      await served.goto(`http://127.0.0.1:${server.address().port}/index.html`);
      await (await served.$("#files")).uploadFile(at("encoded.6rn"));
      await served.waitForSelector(`${card("encoded.6rn")}[data-state="shown"]`, {timeout: 30000});
      check(problems.length === 0, problems.join("\n"));
    } finally {
      server.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(scratch, {recursive: true, force: true});
  }
  console.log(`the page passed ${checks} checks`);
}

main().catch((error) => fail(error.stack || String(error)));
