// The page's worker: every decode and encode, off the page's thread. It
// keeps no state between jobs, so the page can end it at any moment (a
// cancel) and start another. The codec module (codec.js) stands in front
// of this text in the worker's Blob.
//
// Jobs, posted by the page as {id, op, file, ...}:
//   show  {file, budget, showSide, showPixels}: the picture's facts and its
//         pixels, shrunk by the library when larger than the page shows
//   save  {file, budget, output}: the picture whole as "png", "tga24",
//         "tga32", "6rn" or "6rn-plain", a Blob
//   zip   {entries: [{name, blob}]}: one stored ZIP of them, a Blob
// Answers: {id, type: "progress", fraction}; for show {id, type: "size",
// width, height}, then {id, type: "rows", y, rows, pixels} a piece at a
// time; then {id, type: "done", ...},
// {id, type: "failed", message, facts, fatal}.
"use strict";

const codecReady = createKorvCodec({emitOutput: (bytes) => currentOutput.push(bytes)});
let currentOutput = [];

const FORMAT_6RN = 1;
const FORMAT_TGA = 2;
const OUTPUT_KINDS = {"6rn": 1, "6rn-plain": 2, tga24: 3, tga32: 4};
// Rows are read and written in pieces of about this many pixels: progress
// is posted between them.
const PIECE_PIXELS = 1 << 21;

class PictureError extends Error {
  constructor(message, facts) {
    super(message);
    this.facts = facts;
  }
}

self.onmessage = async (event) => {
  const job = event.data;
  const progress = (fraction) => self.postMessage({id: job.id, type: "progress", fraction});
  try {
    const codec = await codecReady;
    const answer = await JOBS[job.op](codec, job, progress);
    self.postMessage({id: job.id, type: "done", codecMemory: codec.HEAPU8.length, ...answer});
  } catch (error) {
    // Anything but a picture's own failure (the module aborted: memory ran
    // out) leaves the module unusable; the page then starts a new worker.
    const own = error instanceof PictureError;
    const text = String(error && error.message || error);
    self.postMessage({
      id: job.id, type: "failed", facts: error.facts || null, fatal: !own,
      message: own ? text : /memory|OOM/i.test(text) ? "out of memory in the page's worker"
                                                     : `the page's worker failed: ${text}`,
    });
  }
};

const JOBS = {
  async show(codec, job, progress) {
    const picture = await Picture.open(codec, job.file, job.budget);
    try {
      const [width, height] = shownSize(picture.facts.width, picture.facts.height, job.showSide, job.showPixels);
      self.postMessage({id: job.id, type: "size", width, height});
      const started = performance.now();
      await picture.eachPiece([width, height], (y, rows, pixels) => {
        self.postMessage({id: job.id, type: "rows", y, rows, pixels: pixels.buffer}, [pixels.buffer]);
        progress((y + rows) / height);
      });
      // The file read into the module's memory, then the library's work:
      // open, line index, rows.
      const readMs = picture.readMs;
      const decodeMs = performance.now() - started + picture.openMs - readMs;
      return {facts: picture.facts, width, height, readMs, decodeMs};
    } finally {
      picture.close();
    }
  },

  async save(codec, job, progress) {
    const picture = await Picture.open(codec, job.file, job.budget);
    try {
      const {width, height} = picture.facts;
      let blob;
      if (job.output === "png") {
        if (Math.max(width, height) > job.canvasSide || width * height > job.canvasPixels) {
          throw new PictureError(`${width} x ${height} pixels is more than the browser's PNG writer ` +
                                 "takes; save it as TGA or 6RN");
        }
        const rgba = await picture.rgba([width, height], (f) => progress(f * 0.8));
        const canvas = new OffscreenCanvas(width, height);
        canvas.getContext("2d").putImageData(new ImageData(rgba, width, height), 0, 0);
        blob = await canvas.convertToBlob({type: "image/png"});
      } else {
        blob = await picture.write(OUTPUT_KINDS[job.output], progress);
      }
      return {blob};
    } finally {
      picture.close();
    }
  },

  async zip(codec, job, progress) {
    return {blob: await storedZip(job.entries, progress)};
  },
};

// The size a picture is shown at: its own, or the largest within the
// page's limits, its proportions kept.
function shownSize(width, height, side, pixels) {
  const scale = Math.min(1, side / Math.max(width, height), Math.sqrt(pixels / (width * height)));
  if (scale >= 1) return [width, height];
  return [Math.max(1, Math.floor(width * scale)), Math.max(1, Math.floor(height * scale))];
}

// What a file is, from its first bytes and then its name.
function kindOf(name, head) {
  const starts = (bytes) => bytes.every((b, i) => head[i] === b);
  if (starts([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return "png";
  if (starts([0xff, 0xd8, 0xff])) return "jpeg";
  const extension = name.toLowerCase().split(".").pop();
  if (extension === "6rn" || extension === "tga") return extension;
  if (starts([0x80, 0xe8])) return "6rn";
  return null;
}

// The width and height a PNG or JPEG header gives, before the browser
// decodes it (so that the budget is kept first); null when not found.
function browserPictureSize(kind, bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (kind === "png") {
    return bytes.length >= 24 ? [view.getUint32(16), view.getUint32(20)] : null;
  }
  // JPEG: the markers up to the first start of frame.
  for (let at = 2; at + 9 <= bytes.length;) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    if (marker === 0xff) { at += 1; continue; }
    const isFrame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (isFrame) return [view.getUint16(at + 7), view.getUint16(at + 5)];
    at += 2 + view.getUint16(at + 2);
  }
  return null;
}

function withCommas(n) {
  return n.toLocaleString("en-US");
}

// An open picture: a 6RN or TGA through the library (its bytes in the
// module's memory), a PNG or JPEG through the browser's own decoder.
class Picture {
  static async open(codec, file, budget) {
    if (file.size > 2 ** 31) {
      throw new PictureError(`${withCommas(file.size)} bytes: more than the 2 GB the page reads`);
    }
    const head = new Uint8Array(await file.slice(0, 1 << 16).arrayBuffer());
    const kind = kindOf(file.name, head);
    if (kind === null) throw new PictureError("not a 6RN, TGA, PNG or JPEG picture");
    const picture = new Picture(codec, kind);
    try {
      if (kind === "png" || kind === "jpeg") {
        await picture.openInBrowser(file, head, budget);
      } else {
        await picture.openInLibrary(file, budget);
      }
    } catch (error) {
      picture.close();
      throw error;
    }
    return picture;
  }

  constructor(codec, kind) {
    this.codec = codec;
    this.kind = kind;
    this.facts = {kind, size: 0, width: 0, height: 0};
    this.openMs = this.readMs = 0;
  }

  async openInBrowser(file, head, budget) {
    this.facts.size = file.size;
    const refuseBeyondBudget = (width, height) => {
      if (width * height <= budget) return;
      Object.assign(this.facts, {width, height});
      throw new PictureError(`the picture is ${width} x ${height}, more than the ${budget} pixels allowed`,
                             this.facts);
    };
    // The header's size where it is in the first bytes read; else the
    // decoded picture's.
    const size = browserPictureSize(this.kind, head);
    if (size !== null) refuseBeyondBudget(...size);
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, {
        imageOrientation: "from-image", colorSpaceConversion: "none", premultiplyAlpha: "none"});
    } catch (error) {
      throw new PictureError(`the browser cannot decode this ${this.kind.toUpperCase()} picture`, this.facts);
    }
    this.bitmap = bitmap;
    refuseBeyondBudget(bitmap.width, bitmap.height);
    Object.assign(this.facts, {width: bitmap.width, height: bitmap.height});
  }

  async openInLibrary(file, budget) {
    const c = this.codec;
    const started = performance.now();
    this.bytes = c._malloc(Math.max(1, file.size));
    if (this.bytes === 0) throw new PictureError("out of memory for the file's bytes");
    c.HEAPU8.set(new Uint8Array(await file.arrayBuffer()), this.bytes);
    this.readMs = performance.now() - started;
    const out = c._malloc(8);
    const status = c._korv_web_open(this.bytes, file.size, this.kind === "6rn" ? FORMAT_6RN : FORMAT_TGA,
                                    budget, out);
    this.reader = c.HEAPU32[out >> 2];
    c._free(out);
    this.readFacts();
    if (status !== 0) {
      throw new PictureError(this.reader ? c.UTF8ToString(c._korv6rn_reader_error(this.reader)) : "out of memory",
                             this.facts);
    }
    this.openMs = performance.now() - started;
  }

  readFacts() {
    const c = this.codec;
    if (!this.reader) return;
    const at = c._malloc(9 * 8);
    c._korv_web_info(this.reader, at);
    const [width, height, , layout, size, dataLength, records, unusedBytes, emptyRuns] =
        c.HEAPF64.subarray(at >> 3, (at >> 3) + 9);
    c._free(at);
    Object.assign(this.facts, {width, height, layout, size, dataLength, records, unusedBytes, emptyRuns});
  }

  // The picture's pixels at `size` ([width, height]), 4 bytes each.
  async rgba(size, progress) {
    const pixels = new Uint8ClampedArray(size[0] * size[1] * 4);
    await this.eachPiece(size, (y, rows, piece) => {
      pixels.set(piece, y * size[0] * 4);
      progress((y + rows) / size[1]);
    });
    return pixels;
  }

  // The pixels at `size` a piece of rows at a time, each a new array of 4
  // bytes a pixel handed to `use(y, rows, pixels)`.
  async eachPiece([width, height], use) {
    if (this.bitmap) {
      use(0, height, this.browserPixels().data);
      return;
    }
    const c = this.codec;
    if (width !== this.facts.width || height !== this.facts.height) {
      this.check(c._korv6rn_set_output_size(this.reader, width, height));
    }
    const rows = Math.max(1, Math.floor(PIECE_PIXELS / width));
    const piece = this.scratch(width * 4 * Math.min(rows, height));
    for (let y = 0; y < height; y += rows) {
      const count = Math.min(rows, height - y);
      this.check(c._korv_web_read_rgba(this.reader, piece, width, count));
      use(y, count, new Uint8ClampedArray(c.HEAPU8.buffer.slice(piece, piece + width * 4 * count)));
    }
  }

  browserPixels() {
    const {width, height} = this.facts;
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d", {willReadFrequently: true});
    context.drawImage(this.bitmap, 0, 0);
    return context.getImageData(0, 0, width, height);
  }

  // The picture whole as the library's output `kind`, a Blob.
  async write(kind, progress) {
    const c = this.codec;
    const {width, height} = this.facts;
    const out = c._malloc(4);
    currentOutput = [];
    const status = c._korv_web_create(kind, width, height, out);
    const writer = c.HEAPU32[out >> 2];
    c._free(out);
    try {
      const written = (s) => {
        if (s !== 0) {
          const readerError = this.reader ? c.UTF8ToString(c._korv6rn_reader_error(this.reader)) : "";
          throw new PictureError(readerError || c.UTF8ToString(c._korv_web_writer_error(writer)), this.facts);
        }
      };
      written(status);
      const rows = Math.max(1, Math.floor(PIECE_PIXELS / width));
      if (this.bitmap) {
        const pixels = this.browserPixels().data;
        const piece = this.scratch(width * 4 * Math.min(rows, height));
        for (let y = 0; y < height; y += rows) {
          const count = Math.min(rows, height - y);
          c.HEAPU8.set(pixels.subarray(y * width * 4, (y + count) * width * 4), piece);
          written(c._korv_web_write_rgba(writer, piece, width, count));
          progress((y + count) / height);
        }
      } else {
        for (let y = 0; y < height; y += rows) {
          const count = Math.min(rows, height - y);
          written(c._korv_web_copy_rows(this.reader, writer, count));
          progress((y + count) / height);
        }
      }
      written(c._korv_web_finish(writer));
      return new Blob(currentOutput, {type: "application/octet-stream"});
    } finally {
      currentOutput = [];
      c._korv_web_writer_close(writer);
    }
  }

  scratch(bytes) {
    const c = this.codec;
    if (this.piece) c._free(this.piece);
    this.piece = c._malloc(bytes);
    if (this.piece === 0) throw new PictureError("out of memory for a piece of rows", this.facts);
    return this.piece;
  }

  check(status) {
    if (status !== 0) {
      throw new PictureError(this.codec.UTF8ToString(this.codec._korv6rn_reader_error(this.reader)), this.facts);
    }
  }

  close() {
    const c = this.codec;
    if (this.reader) c._korv6rn_close(this.reader);
    if (this.bytes) c._free(this.bytes);
    if (this.piece) c._free(this.piece);
    if (this.bitmap) this.bitmap.close();
    this.reader = this.bytes = this.piece = this.bitmap = null;
  }
}

// ---- A stored ZIP (no compression), CRC-32 of each member ----

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(crc, bytes) {
  let c = ~crc;
  for (let i = 0; i < bytes.length; ++i) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

async function storedZip(entries, progress) {
  const encoder = new TextEncoder();
  const total = entries.reduce((sum, e) => sum + e.blob.size, 0);
  // Each member: its bytes, a local header and a directory record of 30
  // and 46 bytes, each with the name; then the directory's 22-byte end.
  const zipSize = entries.reduce((sum, e) => sum + e.blob.size + 76 + 2 * encoder.encode(e.name).length, 22);
  if (zipSize >= 2 ** 32 || entries.length >= 0xffff) {
    throw new PictureError("the ZIP would pass 4 GB or 65535 files; choose one download each");
  }
  const now = new Date();
  const dosTime = (now.getHours() << 11) | (now.getMinutes() << 5) | (now.getSeconds() >> 1);
  const dosDate = ((now.getFullYear() - 1980) << 9) | ((now.getMonth() + 1) << 5) | now.getDate();
  const parts = [];
  const central = [];
  let offset = 0;
  let done = 0;
  for (const entry of entries) {
    let crc = 0;
    for (let at = 0; at < entry.blob.size; at += 1 << 24) {
      crc = crc32(crc, new Uint8Array(await entry.blob.slice(at, at + (1 << 24)).arrayBuffer()));
      done += Math.min(1 << 24, entry.blob.size - at);
      progress(done / Math.max(1, total));
    }
    const name = encoder.encode(entry.name);
    // Version 2.0, UTF-8 names (bit 11), stored (method 0).
    const fields = (view, at) => {
      view.setUint16(at, 20, true);
      view.setUint16(at + 2, 0x0800, true);
      view.setUint16(at + 4, 0, true);
      view.setUint16(at + 6, dosTime, true);
      view.setUint16(at + 8, dosDate, true);
      view.setUint32(at + 10, crc, true);
      view.setUint32(at + 14, entry.blob.size, true);
      view.setUint32(at + 18, entry.blob.size, true);
      view.setUint16(at + 22, name.length, true);
      view.setUint16(at + 24, 0, true);
    };
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    fields(local, 4);
    parts.push(local, name, entry.blob);
    const record = new DataView(new ArrayBuffer(46));
    record.setUint32(0, 0x02014b50, true);
    record.setUint16(4, 20, true);
    fields(record, 6);
    record.setUint32(42, offset, true);
    central.push(record, name);
    offset += 30 + name.length + entry.blob.size;
  }
  const centralSize = central.reduce((sum, p) => sum + p.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, entries.length, true);
  end.setUint16(10, entries.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end], {type: "application/zip"});
}
