#!/usr/bin/env node
// The page's decode of a large 6RN against a native decode on the same
// machine, and the browser's peak memory while it shows the picture.
//
// usage: node bench/web_bench.js INDEX.HTML BIN-DIR [--size 8000x6000] [--repeat 5]
//
// BIN-DIR holds the 6rntool that encodes the picture (a photograph-like
// one: gradients with a grain of a few levels, as korv-bench-conversion
// makes). Native: the library's own sources built here with -O2 into the
// README's 6rn-to-ppm (examples/korv6rn), writing to /dev/null, timed as a
// whole process; and `6rntool png --level 1` of BIN-DIR beside it. The
// page: Debian's Chromium, headless, with puppeteer-core of web/tests; the
// worker's time from the file's bytes to the last row (copy into the
// module's memory, open, line index, rows into the canvas's pixels), and
// the time until the picture is on the page. Peak memory: the highest
// resident size (VmHWM) of the browser's renderer process, which runs the
// page and its worker, and the size of the codec's memory.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const {execFileSync} = require("child_process");
const {pathToFileURL} = require("url");

const root = path.resolve(__dirname, "..");
const puppeteer = require(path.join(root, "web", "tests", "node_modules", "puppeteer-core"));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
};
const [width, height] = option("--size", "8000x6000").split("x").map(Number);
const repeat = Number(option("--repeat", "5"));
const [pagePath, binDir] = args;
if (!pagePath || !binDir) {
  console.error("usage: node bench/web_bench.js INDEX.HTML BIN-DIR [--size WxH] [--repeat N]");
  process.exit(2);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (run) => {
  const started = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - started) / 1e9;
};

function photographTga(file) {
  const header = Buffer.alloc(18);
  header[2] = 2;
  header.writeUInt16LE(width, 12);
  header.writeUInt16LE(height, 14);
  header[16] = 24;
  header[17] = 0x20;
  const pixels = Buffer.alloc(width * height * 3);
  let seed = 1;
  for (let y = 0, p = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x, p += 3) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      const grain = (x * 7 + y * 13) % 5 < 3 ? (seed >>> 16) % 3 : 0;
      pixels[p] = ((x + y) / 40 + grain) & 0xff;  // blue
      pixels[p + 1] = Math.floor(y * 255 / height);
      pixels[p + 2] = Math.floor(x * 255 / width);
    }
  }
  fs.writeFileSync(file, Buffer.concat([header, pixels]));
}

function rendererPeakKb(browserPid) {
  let peak = 0;
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, "latin1");
      const status = fs.readFileSync(`/proc/${pid}/status`, "latin1");
      if (!command.includes("--type=renderer") || !command.startsWith(fs.readlinkSync(`/proc/${browserPid}/exe`))) continue;
      peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)[1]));
    } catch {
      // The process ended while it was looked at.
    }
  }
  return peak;
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "korv-web-bench-"));
  const picture = path.join(scratch, "photo.6rn");
  try {
    photographTga(path.join(scratch, "photo.tga"));
    execFileSync(path.join(binDir, "6rntool"), ["encode", path.join(scratch, "photo.tga"), picture]);
    fs.rmSync(path.join(scratch, "photo.tga"));
    const bytes = fs.statSync(picture).size;

    const decoder = path.join(scratch, "6rn-to-ppm");
    const sources = ["picture", "source", "sink", "six_rn_reader", "six_rn_writer", "shrunk_rows",
                     "tga_reader", "tga_writer", "korv6rn"].map((s) => path.join(root, "codec", `${s}.cpp`));
    execFileSync("c++", ["-std=c++20", "-O2", `-I${root}`, "-c", ...sources, path.join(root, "base", "tga_header.cpp")],
                 {cwd: scratch});
    execFileSync("cc", ["-O2", `-I${path.join(root, "codec", "include")}`, path.join(root, "examples", "korv6rn", "6rn-to-ppm.c"),
                        ...fs.readdirSync(scratch).filter((f) => f.endsWith(".o")), "-lstdc++", "-o", decoder],
                 {cwd: scratch});
    const native = [], tool = [];
    for (let k = 0; k < repeat; ++k) {
      native.push(seconds(() => execFileSync(decoder, [picture, "/dev/null"])));
      tool.push(seconds(() => execFileSync(path.join(binDir, "6rntool"), ["png", picture, "/dev/null", "--level", "1"])));
    }

    const browser = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
      args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
    });
    const read = [], worker = [], shown = [], peaks = [];
    let codecMemory = 0;
    try {
      // A page of its own for each run, so that its renderer's peak is the
      // one picture's.
      for (let k = 0; k < repeat; ++k) {
        const page = await browser.newPage();
        await page.setViewport({width: 1200, height: 900});
        await page.goto(pathToFileURL(path.resolve(pagePath)).href);
        const started = Date.now();
        await (await page.$("#files")).uploadFile(picture);
        await page.waitForSelector('article[data-state="shown"], article[data-state="failed"]', {timeout: 60000});
        shown.push((Date.now() - started) / 1000);
        const facts = await page.$eval("article", (e) => ({
          state: e.dataset.state, ms: Number(e.dataset.decodeMs), readMs: Number(e.dataset.readMs),
          memory: Number(e.dataset.codecMemory), message: e.querySelector(".message").textContent}));
        if (facts.state !== "shown") throw new Error(`the page refused the picture: ${facts.message}`);
        worker.push(facts.ms / 1000);
        read.push(facts.readMs / 1000);
        codecMemory = Math.max(codecMemory, facts.memory);
        peaks.push(rendererPeakKb(browser.process().pid));
        await page.close();
      }
    } finally {
      await browser.close();
    }

    const mb = (n) => (n / 2 ** 20).toFixed(0);
    console.log(`${width}x${height} encoded 6RN, ${mb(bytes)} MB, medians of ${repeat}:`);
    console.log(`  native decode (6rn-to-ppm, -O2)       ${median(native).toFixed(3)} s`);
    console.log(`  6rntool png --level 1 (${path.basename(path.dirname(binDir))})      ${median(tool).toFixed(3)} s`);
    console.log(`  page: the file into the codec's memory ${median(read).toFixed(3)} s`);
    console.log(`  page: the worker's decode             ${median(worker).toFixed(3)} s  ` +
                `(${(median(worker) / median(native)).toFixed(2)}x native)`);
    console.log(`  page: read and decode                 ${median(read.map((r, k) => r + worker[k])).toFixed(3)} s  ` +
                `(${(median(read.map((r, k) => r + worker[k])) / median(native)).toFixed(2)}x native)`);
    console.log(`  page: chosen to shown                 ${median(shown).toFixed(3)} s`);
    console.log(`  peak memory: renderer ${mb(median(peaks) * 1024)} MB resident, codec memory ${mb(codecMemory)} MB`);
  } finally {
    fs.rmSync(scratch, {recursive: true, force: true});
  }
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
