// The web panel: one WebSocket ("control-protocol") to the panel's web server, which relays it
// to the web-server process that draws this browser's screens. Draw packets (message 3) are
// painted onto the canvas; pointer and keys go back as messages 10, 11, 12 and 19.
"use strict";

(() => {
  const canvas = document.getElementById("panel");
  const ctx = canvas.getContext("2d");
  const status = document.getElementById("status");
  const overlay = document.getElementById("disconnected");
  const reasonText = document.getElementById("reason");

  // The visualisation is the first path segment of this page ("/" for the root one).
  const visuPath = location.pathname.substring(0, location.pathname.lastIndexOf("/") + 1);
  const decoder = new TextDecoder("utf-8");

  let socket = null;
  let pingTimer = null;
  const images = new Map(); // id -> HTMLImageElement, or null while requested / missing
  const fonts = new Map();  // id -> family, or null while requested
  let repaintPending = false;
  // What the commands set holds until a command changes it, from one packet to the next: the
  // server sends a font or a clip only when it differs from the one it sent last.
  const freshState = () => ({colour: "rgba(0,0,0,1)", fontId: -1, fontHeight: 12, clip: null});
  const state = freshState();

  function send(bytes) {
    if (socket && socket.readyState === WebSocket.OPEN) {
      socket.send(bytes);
    }
  }

  function message(type, fields) {
    // fields: [[kind, value]...] with kind "u16", "i16" or "u32".
    let size = 4;
    for (const [kind] of fields) size += kind === "u32" ? 4 : 2;
    const view = new DataView(new ArrayBuffer(size));
    view.setUint32(0, type, true);
    let at = 4;
    for (const [kind, value] of fields) {
      if (kind === "u32") { view.setUint32(at, value >>> 0, true); at += 4; }
      else if (kind === "i16") { view.setInt16(at, value, true); at += 2; }
      else { view.setUint16(at, value & 0xFFFF, true); at += 2; }
    }
    return view.buffer;
  }

  // A full repaint, once the images and fonts that a frame needed have arrived.
  function requestRepaint() {
    if (repaintPending) return;
    repaintPending = true;
    setTimeout(() => {
      repaintPending = false;
      send(message(13, [["u16", 0], ["u16", 0], ["u16", canvas.width], ["u16", canvas.height]]));
    }, 50);
  }

  function image(id) {
    if (!images.has(id)) {
      images.set(id, null);
      send(message(2, [["u32", id]]));
    }
    return images.get(id);
  }

  function fontFamily(id) {
    if (id < 0) return "sans-serif";
    if (!fonts.has(id)) {
      fonts.set(id, null);
      send(message(15, [["u32", id]]));
    }
    return fonts.get(id) || "sans-serif";
  }

  function applyFont() {
    ctx.font = `${state.fontHeight}px "${fontFamily(state.fontId)}"`;
  }

  function text(view, at, length) {
    return decoder.decode(new Uint8Array(view.buffer, view.byteOffset + at, length));
  }

  function points(view, at, count) {
    const list = [];
    for (let i = 0; i < count; ++i) {
      list.push([view.getFloat32(at + 8 * i, true), view.getFloat32(at + 8 * i + 4, true)]);
    }
    return list;
  }

  function path(list, close) {
    ctx.beginPath();
    list.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
    if (close) ctx.closePath();
  }

  function rectangle(v, o) {
    const x = v.getInt16(o + 4, true), y = v.getInt16(o + 6, true);
    const w = v.getInt16(o + 8, true), h = v.getInt16(o + 10, true);
    const line = Math.max(1, v.getInt16(o + 12, true));
    const filled = v.getUint8(o + 14) === 1;
    const rx = v.getInt16(o + 16, true);
    // An outline lies inside its rectangle, as the panel draws it: a canvas stroke is centred on
    // its path, and the half outside would stay behind when the rectangle is repainted.
    const inset = filled ? 0 : line / 2;
    const iw = Math.max(0, w - 2 * inset), ih = Math.max(0, h - 2 * inset);
    ctx.beginPath();
    if (rx > 0 && ctx.roundRect) ctx.roundRect(x + inset, y + inset, iw, ih, rx);
    else ctx.rect(x + inset, y + inset, iw, ih);
    if (filled) { ctx.fillStyle = state.colour; ctx.fill(); }
    else { ctx.strokeStyle = state.colour; ctx.lineWidth = line; ctx.stroke(); }
  }

  function ellipse(v, o) {
    const x = v.getInt16(o + 4, true), y = v.getInt16(o + 6, true);
    const w = v.getInt16(o + 8, true), h = v.getInt16(o + 10, true);
    const filled = v.getUint8(o + 14) === 1;
    const start = v.getInt16(o + 16, true), end = v.getInt16(o + 18, true);
    ctx.beginPath();
    ctx.ellipse(x + w / 2, y + h / 2, Math.abs(w / 2), Math.abs(h / 2), 0,
                (start * Math.PI) / 180, (end * Math.PI) / 180);
    if (filled) { ctx.fillStyle = state.colour; ctx.fill(); }
    else { ctx.strokeStyle = state.colour; ctx.lineWidth = Math.max(1, v.getInt16(o + 12, true)); ctx.stroke(); }
  }

  function textBox(v, o) {
    const x = v.getInt16(o + 4, true), y = v.getInt16(o + 6, true);
    const w = v.getInt16(o + 8, true), h = v.getInt16(o + 10, true);
    const horizontal = v.getUint8(o + 12), vertical = v.getUint8(o + 13);
    const rotation = v.getUint8(o + 14);
    const content = text(v, o + 18, v.getUint16(o + 16, true));
    ctx.save();
    ctx.translate(x + w / 2, y + h / 2);
    ctx.rotate((-rotation * Math.PI) / 2);
    applyFont();
    ctx.fillStyle = state.colour;
    ctx.textAlign = ["left", "center", "right"][horizontal] || "left";
    ctx.textBaseline = ["top", "middle", "bottom"][vertical] || "top";
    const tx = ctx.textAlign === "left" ? -w / 2 : ctx.textAlign === "right" ? w / 2 : 0;
    const ty = ctx.textBaseline === "top" ? -h / 2 : ctx.textBaseline === "bottom" ? h / 2 : 0;
    ctx.fillText(content, tx, ty);
    ctx.restore();
  }

  // The panel's frame styles (command 14): the outer and bevel widths of the normal state, the
  // bevel width of the third, and the outer, top-left and bottom-right colours of the normal and
  // the second state. Until they come, a two-pixel bevel in light and dark grey.
  let frameStyles = null;
  const argb = (c) => `rgba(${(c >>> 16) & 255},${(c >>> 8) & 255},${c & 255},${(c >>> 24) / 255})`;
  function readFrameStyles(v, o) {
    const colours = [0, 1, 2, 3, 4, 5].map((i) => v.getUint32(o + 8 + 4 * i, true));
    const [outer0, bevel0, bevel2] = [v.getUint8(o + 4), v.getUint8(o + 5), v.getUint8(o + 6)];
    // By the state byte on the wire: 1 normal, 2 the second colours, 0 the third state (no
    // outer ring, the second state's bevel colours exchanged).
    frameStyles = {
      1: {outer: outer0, bevel: bevel0, colours: [colours[0], colours[1], colours[2]]},
      2: {outer: outer0, bevel: bevel0, colours: [colours[3], colours[4], colours[5]]},
      0: {outer: 0, bevel: bevel2, colours: [0, colours[5], colours[4]]},
    };
  }

  function styledFrame(v, o) {
    const x = v.getInt16(o + 4, true), y = v.getInt16(o + 6, true);
    const w = v.getInt16(o + 8, true), h = v.getInt16(o + 10, true);
    const wire = v.getUint8(o + 12);
    const light = 0xfff0f0f0, dark = 0xff404040;
    const style = frameStyles ? frameStyles[wire] || frameStyles[2]
                              : {outer: 0, bevel: 2,
                                 colours: wire === 2 ? [0, dark, light] : [0, light, dark]};
    const [outerColour, topLeft, bottomRight] = style.colours;
    // A ring of the outer width, then the bevel inside it: its lower and right edges, then its
    // upper and left ones, all inside the rectangle as the panel draws them.
    const ow = style.outer;
    if (ow > 0) {
      ctx.fillStyle = argb(outerColour);
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      ctx.rect(x + ow, y + ow, Math.max(0, w - 2 * ow), Math.max(0, h - 2 * ow));
      ctx.fill("evenodd");
    }
    const l = x + ow, t = y + ow, r = x + w - ow, b = y + h - ow;
    if (!(style.bevel > 0) || !(r - l > 0) || !(b - t > 0)) return;
    const bw = Math.min(style.bevel, (r - l) / 2, (b - t) / 2);
    ctx.fillStyle = argb(bottomRight);
    path([[l, b], [l + bw, b - bw], [r - bw, b - bw], [r - bw, t + bw], [r, t], [r, b]], true);
    ctx.fill();
    ctx.fillStyle = argb(topLeft);
    path([[l, b], [l + bw, b - bw], [l + bw, t + bw], [r - bw, t + bw], [r, t], [l, t]], true);
    ctx.fill();
  }

  // Sizes of the commands whose size follows from their fields.
  const fixedSizes = {0: 20, 1: 20, 3: 24, 4: 12, 5: 16, 7: 12, 8: 8, 14: 32, 15: 16};
  const padded = (n) => (n + 3) & ~3;

  function clipTo([x, y, width, height]) {
    ctx.beginPath();
    ctx.rect(x, y, width, height);
    ctx.clip();
  }

  function drawPacket(view) {
    const width = view.getUint16(4, true), height = view.getUint16(6, true);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    ctx.save();
    if (state.clip) clipTo(state.clip);
    let o = 8;
    while (o + 4 <= view.byteLength) {
      const type = view.getUint32(o, true);
      let size = fixedSizes[type];
      switch (type) {
        case 0: rectangle(view, o); break;
        case 1: ellipse(view, o); break;
        case 2: {
          const n = view.getUint16(o + 8, true);
          size = padded(10 + n);
          applyFont();
          ctx.fillStyle = state.colour;
          ctx.textAlign = "left";
          ctx.textBaseline = "top";
          ctx.fillText(text(view, o + 10, n), view.getInt16(o + 4, true), view.getInt16(o + 6, true));
          break;
        }
        case 3: {
          const img = image(view.getUint32(o + 12, true));
          if (img) {
            const sw = view.getInt16(o + 20, true) || img.naturalWidth;
            const sh = view.getInt16(o + 22, true) || img.naturalHeight;
            ctx.drawImage(img, view.getInt16(o + 16, true), view.getInt16(o + 18, true), sw, sh,
                          view.getInt16(o + 4, true), view.getInt16(o + 6, true),
                          view.getInt16(o + 8, true), view.getInt16(o + 10, true));
          }
          break;
        }
        case 4:
          ctx.restore();
          ctx.save();
          state.clip = [view.getInt16(o + 4, true), view.getInt16(o + 6, true),
                        view.getInt16(o + 8, true), view.getInt16(o + 10, true)];
          clipTo(state.clip);
          break;
        case 5:
          ctx.strokeStyle = state.colour;
          ctx.lineWidth = Math.max(1, view.getInt16(o + 12, true));
          path([[view.getInt16(o + 4, true), view.getInt16(o + 6, true)],
                [view.getInt16(o + 8, true), view.getInt16(o + 10, true)]], false);
          ctx.stroke();
          break;
        case 6: case 9: case 10: case 11: {
          const n = view.getUint16(o + 6, true);
          size = 8 + 8 * n + (type === 11 ? 4 : 0);
          path(points(view, o + 8, n), type !== 6);
          if (type === 10 || type === 11) { ctx.fillStyle = state.colour; ctx.fill(); }
          else { ctx.strokeStyle = state.colour; ctx.lineWidth = Math.max(1, view.getInt16(o + 4, true)); ctx.stroke(); }
          break;
        }
        case 7:
          state.fontId = view.getInt32(o + 4, true);
          state.fontHeight = view.getInt16(o + 8, true);
          break;
        case 8:
          state.colour = `rgba(${view.getUint8(o + 6)},${view.getUint8(o + 5)},${view.getUint8(o + 4)},${view.getUint8(o + 7) / 255})`;
          break;
        case 14: readFrameStyles(view, o); break;
        case 15: styledFrame(view, o); break;
        case 16: size = padded(18 + view.getUint16(o + 16, true)); textBox(view, o); break;
        default:
          // An unknown command: its size is not known, the rest of the packet cannot be read.
          ctx.restore();
          return;
      }
      o += size;
    }
    ctx.restore();
  }

  function onBinary(buffer) {
    const view = new DataView(buffer);
    if (view.byteLength < 4) return;
    const type = view.getUint32(0, true);
    if (type === 3 && view.byteLength >= 8) {
      drawPacket(view);
    } else if (type === 1 && view.byteLength >= 12) {
      const id = view.getUint32(4, true), length = view.getUint32(8, true);
      const img = new Image();
      img.onload = () => { images.set(id, img); requestRepaint(); };
      img.src = URL.createObjectURL(new Blob([new Uint8Array(buffer, 12, Math.min(length, view.byteLength - 12))]));
    } else if (type === 14 && view.byteLength >= 12) {
      const id = view.getUint32(4, true);
      const a = view.getUint16(8, true), b = view.getUint16(10, true);
      const file = text(view, 12, a), family = text(view, 12 + a, b);
      const face = new FontFace(`halyard-${family}`, `url(${visuPath}${encodeURIComponent(file)})`);
      face.load().then((loaded) => {
        document.fonts.add(loaded);
        fonts.set(id, loaded.family);
        requestRepaint();
      }).catch(() => fonts.set(id, family));
    } else if (type === 16) {
      fonts.clear();
    } else if (type === 21) {
      // The image is not there: it stays null and is not asked for again.
    } else if (type === 22 && view.byteLength >= 12) {
      const a = view.getUint32(4, true), b = view.getUint32(8, true);
      localStorage.setItem("halyard:" + text(view, 12, a), text(view, 12 + a, b));
    } else if (type === 23 && view.byteLength >= 8) {
      const name = text(view, 8, view.getUint32(4, true));
      send("APP_STATE:" + (localStorage.getItem("halyard:" + name) || ""));
    }
  }

  function position(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.round(((event.clientX - box.left) * canvas.width) / box.width);
    const y = Math.round(((event.clientY - box.top) * canvas.height) / box.height);
    return [["i16", Math.max(0, Math.min(canvas.width - 1, x))],
            ["u16", Math.max(0, Math.min(canvas.height - 1, y))]];
  }

  canvas.addEventListener("pointerdown", (e) => {
    canvas.setPointerCapture(e.pointerId);
    canvas.focus();
    send(message(11, position(e)));
  });
  canvas.addEventListener("pointermove", (e) => { if (e.buttons & 1) send(message(10, position(e))); });
  canvas.addEventListener("pointerup", (e) => send(message(12, position(e))));
  canvas.addEventListener("keydown", (e) => {
    const special = {Enter: 13, Backspace: 8, Tab: 9, Escape: 27}[e.key];
    const code = special !== undefined ? special : e.key.length === 1 ? e.key.charCodeAt(0) : -1;
    if (code >= 0) {
      send(message(19, [["u16", code]]));
      e.preventDefault();
    }
  });
  document.addEventListener("visibilitychange", () => send(message(document.hidden ? 17 : 18, [])));

  // The logout request makes the server forget this browser's session whatever state the panel's
  // socket is in (also while it shows "Disconnected"); 4005 tells a live socket the same.
  let loggingOut = false;
  const toLogin = () => {
    location.href = visuPath + "login.html";
  };
  document.getElementById("logout").addEventListener("click", () => {
    loggingOut = true;
    fetch(visuPath + "logout.html", {method: "POST", credentials: "same-origin", redirect: "manual"})
      .catch(() => {})
      .finally(() => {
        if (socket) socket.close(4005, "logout");
        toLogin();
      });
  });
  document.getElementById("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen();
  });
  document.getElementById("reconnect").addEventListener("click", connect);

  const closeTexts = {
    4000: "All connections are in use.",
    4001: "The panel cannot start a session now",
    4002: "The panel's session process ended",
    4006: "The panel disconnected all browsers.",
  };

  function connect() {
    overlay.hidden = true;
    images.clear();
    fonts.clear();
    // A new connection is a new web-server process, which starts from no state at all.
    Object.assign(state, freshState());
    status.textContent = "Connecting…";
    socket = new WebSocket(`wss://${location.host}${visuPath}`, "control-protocol");
    socket.binaryType = "arraybuffer";
    socket.onopen = () => {
      status.textContent = "Connected";
      send("READY");
      pingTimer = setInterval(() => send("PING"), 10000);
    };
    socket.onmessage = (event) => {
      if (typeof event.data !== "string") onBinary(event.data);
    };
    socket.onclose = (event) => {
      clearInterval(pingTimer);
      socket = null;
      if (loggingOut) {
        toLogin();
        return;
      }
      if (event.code === 4000) {
        location.href = visuPath + "conLimReached.html";
        return;
      }
      status.textContent = "Disconnected";
      const base = closeTexts[event.code] || "The connection was closed";
      reasonText.textContent = event.reason ? `${base} (${event.reason})` : base;
      overlay.hidden = false;
    };
  }

  connect();
})();
