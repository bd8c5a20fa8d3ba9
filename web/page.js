// The page: pictures dropped or chosen are decoded in a worker (the codec
// in WebAssembly, PNG and JPEG by the browser), shown fitted to the window
// with their facts, and saved one at a time or all at once. Nothing leaves
// the page: the worker is made from a Blob of the text in #worker-source.
"use strict";

// The most width x height a picture may claim: the library's own default
// (2^28, 16384 x 16384); more is refused at its header.
const PIXEL_BUDGET = 2 ** 28;
// Shown at most 32767 pixels a side (a canvas's limit) and 64 megapixels
// (256 MB of canvas); a larger picture is shown shrunk by the library and
// still saved whole.
const SHOW_SIDE = 32767;
const SHOW_PIXELS = 2 ** 26;
// What the browser's PNG writer (a canvas) takes.
const CANVAS_SIDE = 32767;
const CANVAS_PIXELS = 2 ** 28;
// The most memory a worker's codec keeps once a job is done.
const CODEC_MEMORY_KEPT = 2 ** 28;
const EXTENSIONS = {png: ".png", tga24: ".tga", tga32: ".tga", "6rn": ".6rn", "6rn-plain": ".6rn"};

const $ = (selector, root = document) => root.querySelector(selector);
const workerUrl = URL.createObjectURL(
    new Blob([$("#worker-source").textContent], {type: "text/javascript"}));

// One worker runs one job at a time; the rest wait in order. Cancel ends
// the worker and starts a new one.
class Jobs {
  constructor() {
    this.queue = [];
    this.current = null;
    this.nextId = 1;
    this.start();
  }

  start() {
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = (event) => this.answer(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(`the page's worker stopped (${event.message || "out of memory?"})`);
    };
  }

  // Runs `job`, saying `what` it does beside the progress bar; `pieces`
  // takes the worker's other answers (a picture's size and rows).
  run(job, what, pieces = () => {}) {
    return new Promise((resolve, reject) => {
      this.queue.push({job: {...job, id: this.nextId++}, what, pieces, resolve, reject});
      this.next();
    });
  }

  next() {
    if (this.current || this.queue.length === 0) return;
    this.current = this.queue.shift();
    showWork(this.current.what, 0);
    this.worker.postMessage(this.current.job);
  }

  answer(message) {
    const running = this.current;
    if (!running || message.id !== running.job.id) return;
    if (message.type === "progress") {
      showWork(running.what, message.fraction);
      return;
    }
    if (message.type !== "done" && message.type !== "failed") {
      running.pieces(message);
      return;
    }
    this.current = null;
    // A module's memory never shrinks: one that grew for a large picture,
    // or aborted, is replaced by a new worker.
    if (message.fatal || message.codecMemory > CODEC_MEMORY_KEPT) {
      this.worker.terminate();
      this.start();
    }
    if (message.type === "done") running.resolve(message);
    else running.reject(Object.assign(new Error(message.message), {facts: message.facts}));
    this.settle();
  }

  fail(text) {
    const running = this.current;
    this.current = null;
    this.worker.terminate();
    this.start();
    if (running) running.reject(new Error(text));
    this.settle();
  }

  cancel() {
    if (this.current) this.fail("cancelled");
  }

  settle() {
    if (!this.current && this.queue.length === 0) hideWork();
    this.next();
  }
}

const jobs = new Jobs();
const pictures = [];

function showWork(what, fraction) {
  $("#work").hidden = false;
  $("#work-text").textContent = `${what}: ${Math.round(fraction * 100)} %`;
  $("#progress").value = fraction;
}

function hideWork() {
  $("#work").hidden = true;
}

function pageMessage(text) {
  $("#page-message").hidden = !text;
  $("#page-message").textContent = text || "";
}

const n = (value) => value.toLocaleString("en-US");

// The facts of a picture as a line of text.
function describe(facts) {
  if (!facts) return "";
  const parts = [];
  if (facts.width) parts.push(`${facts.width} x ${facts.height} pixels`);
  if (facts.kind === "6rn" && facts.layout === 11) parts.push("encoded 6RN (layout 11)");
  else if (facts.kind === "6rn" && facts.layout === 2) parts.push("plain 6RN (layout 2)");
  else if (facts.kind === "6rn" && facts.layout) parts.push(`6RN of layout ${facts.layout}`);
  else if (facts.kind === "6rn") parts.push("6RN");
  else if (facts.kind === "tga" && facts.width) parts.push(`TGA of image type ${facts.layout}`);
  else if (facts.kind === "tga") parts.push("TGA");
  else parts.push(`${facts.kind.toUpperCase()}, decoded by the browser`);
  parts.push(`${n(facts.size)} bytes`);
  if (facts.kind === "6rn" && facts.layout === 11 && facts.records) parts.push(`${n(facts.records)} run records`);
  const some = (count, one, many) => `${n(count)} ${count === 1 ? one : many}`;
  if (facts.unusedBytes) {
    parts.push(`${some(facts.unusedBytes, "data byte", "data bytes")} in front of the first line`);
  }
  if (facts.emptyRuns) parts.push(`${some(facts.emptyRuns, "run", "runs")} of count 0`);
  return parts.join(", ");
}

class PictureCard {
  constructor(file) {
    this.file = file;
    this.element = $("#picture-template").content.firstElementChild.cloneNode(true);
    this.element.dataset.name = file.name;
    $(".name", this.element).textContent = file.name;
    $(".zoom", this.element).onclick = () => this.toggleZoom();
    $(".save", this.element).onclick = () => this.saveOne();
    $(".remove", this.element).onclick = () => this.remove();
    $("#pictures").append(this.element);
  }

  set state(value) {
    this.element.dataset.state = value;
  }

  async show() {
    this.state = "working";
    try {
      const canvas = $("canvas", this.element);
      const context = canvas.getContext("2d");
      // The rows are drawn as they come.
      const shown = await jobs.run({op: "show", file: this.file, budget: PIXEL_BUDGET,
                                    showSide: SHOW_SIDE, showPixels: SHOW_PIXELS},
                                   `Decoding ${this.file.name}`, (piece) => {
        if (piece.type === "size") {
          canvas.width = piece.width;
          canvas.height = piece.height;
          canvas.style.setProperty("--ratio", String(piece.width / piece.height));
          $(".view", this.element).hidden = false;
        } else {
          context.putImageData(new ImageData(new Uint8ClampedArray(piece.pixels), canvas.width, piece.rows),
                               0, piece.y);
        }
      });
      this.facts = shown.facts;
      // For the benchmark: the worker's times (the file into the codec's
      // memory; open, line index and rows), the size of that memory.
      this.element.dataset.readMs = shown.readMs.toFixed(1);
      this.element.dataset.decodeMs = shown.decodeMs.toFixed(1);
      this.element.dataset.codecMemory = shown.codecMemory;
      canvas.setAttribute("aria-label", `${this.file.name}, ${describe(this.facts)}`);
      let text = describe(this.facts);
      if (shown.width !== this.facts.width || shown.height !== this.facts.height) {
        text += `; shown shrunk to ${shown.width} x ${shown.height}, saved whole`;
      }
      $(".facts", this.element).textContent = text;
      $(".zoom", this.element).disabled = false;
      $(".save", this.element).disabled = false;
      this.state = "shown";
    } catch (error) {
      this.problem(error);
    }
    updateSaveAll();
  }

  problem(error) {
    $(".view", this.element).hidden = true;
    $(".facts", this.element).textContent = describe(error.facts);
    $(".message", this.element).textContent = error.message;
    $(".message", this.element).hidden = false;
    this.state = error.message === "cancelled" ? "cancelled" : "failed";
  }

  toggleZoom() {
    const button = $(".zoom", this.element);
    const actual = button.getAttribute("aria-pressed") !== "true";
    button.setAttribute("aria-pressed", String(actual));
    $(".view", this.element).classList.toggle("actual", actual);
  }

  outputName(output) {
    return this.file.name.replace(/\.[^.]*$/, "") + EXTENSIONS[output];
  }

  // The picture whole as `output`, a Blob.
  async saved(output) {
    const answer = await jobs.run({op: "save", file: this.file, budget: PIXEL_BUDGET, output,
                                   canvasSide: CANVAS_SIDE, canvasPixels: CANVAS_PIXELS},
                                  `Saving ${this.outputName(output)}`);
    return answer.blob;
  }

  async saveOne() {
    const output = $(".format", this.element).value;
    try {
      $(".message", this.element).hidden = true;
      download(await this.saved(output), this.outputName(output));
    } catch (error) {
      $(".message", this.element).textContent = `not saved: ${error.message}`;
      $(".message", this.element).hidden = false;
    }
  }

  remove() {
    pictures.splice(pictures.indexOf(this), 1);
    this.element.remove();
    updateSaveAll();
    $("#choose").focus();
  }
}

function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

function updateSaveAll() {
  $("#save-all").disabled = !pictures.some((p) => p.element.dataset.state === "shown");
}

// Every picture shown, as the chosen output: one stored ZIP, or a download
// each. Names already taken get " (2)", " (3)"... before the extension.
async function saveAll() {
  const output = $("#all-format").value;
  const shown = pictures.filter((p) => p.element.dataset.state === "shown");
  const taken = new Set();
  const entries = [];
  const failures = [];
  pageMessage("");
  for (const picture of shown) {
    try {
      let name = picture.outputName(output);
      for (let k = 2; taken.has(name.toLowerCase()); ++k) {
        name = picture.outputName(output).replace(/(\.[^.]*)$/, ` (${k})$1`);
      }
      taken.add(name.toLowerCase());
      const blob = await picture.saved(output);
      if ($("#all-packing").value === "each") download(blob, name);
      else entries.push({name, blob});
    } catch (error) {
      failures.push(`${picture.file.name}: ${error.message}`);
    }
  }
  try {
    if (entries.length > 0) {
      const zip = await jobs.run({op: "zip", entries}, "Making the ZIP file");
      download(zip.blob, "pictures.zip");
    }
  } catch (error) {
    failures.push(`the ZIP file: ${error.message}`);
  }
  if (failures.length > 0) pageMessage(`Not saved: ${failures.join("; ")}`);
}

function open(files) {
  pageMessage("");
  for (const file of files) {
    const card = new PictureCard(file);
    pictures.push(card);
    card.show();
  }
}

$("#choose").onclick = () => $("#files").click();
$("#files").onchange = () => {
  open([...$("#files").files]);
  $("#files").value = "";
};
$("#cancel").onclick = () => jobs.cancel();
$("#save-all").onclick = () => saveAll();
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", (event) => {
  if (event.relatedTarget === null) document.body.classList.remove("dragging");
});
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dragging");
  open([...event.dataTransfer.files]);
});
document.addEventListener("keydown", (event) => {
  if (event.key === "Escape") jobs.cancel();
});
