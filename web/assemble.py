#!/usr/bin/env python3
"""Makes the page one HTML file: the style and the page's script inline,
the worker's text (the codec module with its WebAssembly, then worker.js)
in a data block, and a Content-Security-Policy that allows exactly the
inline style and script by their SHA-256, the WebAssembly, a worker from a
blob: URL, pictures from blob: and data: URLs, and no connection at all.

usage: assemble.py TEMPLATE STYLE SCRIPT WORKER CODEC OUT
"""
import base64
import hashlib
import re
import sys

FORMATS = "".join(
    f'<option value="{value}">{label}</option>'
    for value, label in [("png", "PNG"), ("tga24", "TGA, 24 bits"), ("tga32", "TGA, 32 bits"),
                         ("6rn", "6RN, encoded"), ("6rn-plain", "6RN, plain")])


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def inlined(text, what):
    # The HTML parser ends a script or style at "</script" or "</style"
    # and treats "<!--" specially inside a script: neither may occur.
    if re.search(r"</(script|style)|<!--|<script", text, re.IGNORECASE):
        sys.exit(f"assemble.py: {what} holds text that ends an inline element")
    return text


def main(template, style, script, worker, codec, out):
    read = lambda path: open(path, encoding="utf-8").read()
    style_text = inlined(read(style), style)
    script_text = inlined(read(script), script)
    worker_text = inlined(read(codec) + "\n" + read(worker), "the worker")
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script_text)} 'wasm-unsafe-eval'",
        "worker-src blob:",
        f"style-src {digest(style_text)}",
        "img-src blob: data:",
        "connect-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ])
    values = {"CSP": policy, "FORMATS": FORMATS, "STYLE": style_text, "WORKER": worker_text,
              "SCRIPT": script_text}
    page = re.sub(r"@([A-Z]+)@", lambda m: values[m.group(1)], read(template))
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(*sys.argv[1:])
