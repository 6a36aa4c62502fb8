// Draw packets through the web client's drawing, on a canvas that records the extent of every
// paint: an outline stays inside its rectangle as the panel's own drawing keeps it, so that the
// repaint of a rectangle (a message band that goes) leaves no stripe beside it.
"use strict";

const fs = require("fs");
const vm = require("vm");
const assert = require("assert");

// The painted extents, [x1, y1, x2, y2] in canvas units, of the strokes and fills since the last
// take.
let painted = [];
function fakeContext() {
  let path = [];
  let box = null;
  const extend = (x, y) => {
    box = box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)]
              : [x, y, x, y];
  };
  return {
    lineWidth: 1, strokeStyle: "", fillStyle: "", font: "", textAlign: "", textBaseline: "",
    save() {}, restore() {}, clip() {}, translate() {}, rotate() {}, fillText() {},
    drawImage() {}, closePath() {},
    beginPath() { path = []; box = null; },
    rect(x, y, w, h) { path.push("rect"); extend(x, y); extend(x + w, y + h); },
    roundRect(x, y, w, h) { this.rect(x, y, w, h); },
    moveTo(x, y) { extend(x, y); },
    lineTo(x, y) { extend(x, y); },
    ellipse(cx, cy, rx, ry) { extend(cx - rx, cy - ry); extend(cx + rx, cy + ry); },
    stroke() {
      const half = this.lineWidth / 2;
      painted.push([box[0] - half, box[1] - half, box[2] + half, box[3] + half]);
    },
    fill() { painted.push(box.slice()); },
  };
}

const context = fakeContext();
const element = () => ({
  hidden: false, textContent: "", width: 0, height: 0,
  getContext: () => context, addEventListener() {}, focus() {}, setPointerCapture() {},
  getBoundingClientRect: () => ({left: 0, top: 0, width: 1, height: 1}),
});
let socket = null;
const sandbox = {
  document: {getElementById: element, addEventListener() {}, fonts: {add() {}}},
  location: {pathname: "/", host: "panel", href: ""},
  WebSocket: class {
    constructor() { socket = this; this.readyState = 0; }
    send() {}
    close() {}
  },
  TextDecoder, setTimeout() {}, setInterval() {}, clearInterval() {},
  localStorage: {getItem: () => null, setItem() {}},
  console,
};
sandbox.WebSocket.OPEN = 1;
vm.createContext(sandbox);
vm.runInContext(fs.readFileSync(process.argv[2], "utf8"), sandbox);
assert.ok(socket, "the client opened no socket");

// A draw packet of one command after a colour.
function packet(command) {
  const bytes = new ArrayBuffer(8 + 8 + command.byteLength);
  const view = new DataView(bytes);
  view.setUint32(0, 3, true);
  view.setUint16(4, 320, true);
  view.setUint16(6, 240, true);
  view.setUint32(8, 8, true);
  view.setUint32(12, 0xFF808080, true);
  new Uint8Array(bytes, 16).set(new Uint8Array(command));
  return bytes;
}
function rectangle(x, y, w, h, line, filled) {
  const command = new DataView(new ArrayBuffer(20));
  command.setUint32(0, 0, true);
  [x, y, w, h, line].forEach((v, i) => command.setInt16(4 + 2 * i, v, true));
  command.setUint8(14, filled ? 1 : 0);
  return command.buffer;
}
function frame(x, y, w, h, state) {
  const command = new DataView(new ArrayBuffer(16));
  command.setUint32(0, 15, true);
  [x, y, w, h].forEach((v, i) => command.setInt16(4 + 2 * i, v, true));
  command.setUint8(12, state);
  return command.buffer;
}
// The panel's frame styles: outer width 1, bevel 2, third bevel 1, and the colours of the
// normal and the second state.
function frameStyles() {
  const command = new DataView(new ArrayBuffer(32));
  command.setUint32(0, 14, true);
  [1, 2, 1].forEach((v, i) => command.setUint8(4 + i, v));
  [0xff000000, 0xffffffff, 0xff808080, 0xff000000, 0xff808080, 0xffffffff]
    .forEach((c, i) => command.setUint32(8 + 4 * i, c, true));
  return command.buffer;
}
function draw(command) {
  painted = [];
  socket.onmessage({data: packet(command)});
  return painted;
}

const cases = [
  ["a filled rectangle", rectangle(10, 20, 100, 30, 1, true)],
  ["an outline of width 1", rectangle(10, 20, 100, 30, 1, false)],
  ["an outline of width 3", rectangle(10, 20, 100, 30, 3, false)],
  ["a raised styled frame", frame(10, 20, 100, 30, 1)],
  ["a pressed styled frame", frame(10, 20, 100, 30, 2)],
  ["the frame styles", frameStyles()],
  ["a raised frame in the panel's style", frame(10, 20, 100, 30, 1)],
  ["a frame of the second style", frame(10, 20, 100, 30, 2)],
  ["a frame of the third style", frame(10, 20, 100, 30, 0)],
];
let failed = 0;
for (const [what, command] of cases) {
  const extents = draw(command);
  try {
    if (what === "the frame styles") {
      assert.deepStrictEqual(extents, [], "the styles painted");
      console.log(`ok: ${what}`);
      continue;
    }
    assert.ok(extents.length > 0, "nothing painted");
    for (const [x1, y1, x2, y2] of extents) {
      assert.ok(x1 >= 10 && y1 >= 20 && x2 <= 110 && y2 <= 50,
                `painted ${[x1, y1, x2, y2]} beyond 10,20 to 110,50`);
    }
    console.log(`ok: ${what}`);
  } catch (error) {
    ++failed;
    console.log(`FAILED: ${what}: ${error.message}`);
  }
}
process.exit(failed === 0 ? 0 : 1);
