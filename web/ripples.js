// ripples in a web page: the console dialogue in a panel, then the picture
// on a canvas, both from the program's own core compiled to WebAssembly.
// Typed and linked text only ever reaches the dialogue as bytes to read;
// the page shows it through textContent and never as markup.
"use strict";

(function () {
  const WIDTH = 320, HEIGHT = 200;
  const CATCH_UP = 70; // frames a stalled page (a hidden tab) catches up at most; beyond that it skips

  const consolePanel = document.getElementById("console");
  const transcript = document.getElementById("transcript");
  const line = document.getElementById("line");
  const picture = document.getElementById("picture");
  const screen = document.getElementById("screen");
  const controls = document.getElementById("controls");
  const shapeButton = document.getElementById("shape");
  const linkField = document.getElementById("link");

  let core = null;
  let typed = [];      // the lines typed so far, each with its line end (the last one may lack it)
  let ended = false;   // the answers end after the typed text, as a closed pipe
  let cuts = [];       // how much of the dialogue's text was written before each typed line
  let answers = "";    // the answers of the picture, for Esc to bring back
  let tallPixels = false;

  // The frame loop's state: see step() and tick().
  const loop = {on: false, paused: false, origin: null, done: 0, pPressed: false, escPressed: false};
  // Counts for the benchmark and the tests: phase advances, frames drawn,
  // and the milliseconds spent on the sums (with their colours) and on the whole drawing.
  const stats = window.ripplesStats = {advances: 0, drawn: 0, sumsMs: 0, drawMs: 0};

  // The bytes of the address's text: each %XX escape the byte it names,
  // anything else in UTF-8, as typed text is.
  const encoder = new TextEncoder();
  function addressBytes(text) {
    const bytes = [];
    for (let i = 0; i < text.length; i++) {
      if (text[i] === "%" && /^[0-9a-fA-F]{2}$/.test(text.substr(i + 1, 2))) {
        bytes.push(parseInt(text.substr(i + 1, 2), 16));
        i += 2;
      } else {
        const character = String.fromCodePoint(text.codePointAt(i));
        bytes.push(...encoder.encode(character));
        i += character.length - 1;
      }
    }
    return Uint8Array.from(bytes);
  }

  // Runs the dialogue from the start over the given bytes; true when it is done.
  function runDialogue(bytes, atEnd) {
    const ptr = core._malloc(bytes.length + 1);
    core.HEAPU8.set(bytes, ptr);
    const done = core._run_dialogue(ptr, bytes.length, atEnd ? 1 : 0) === 1;
    core._free(ptr);
    return done;
  }

  function dialogueText() {
    const at = core._dialogue_text(), n = core._dialogue_length();
    let text = "";
    for (let i = 0; i < n; i++) text += String.fromCharCode(core.HEAPU8[at + i]);
    return text;
  }

  function span(text, cls) {
    const s = document.createElement("span");
    s.className = cls;
    s.textContent = text;
    return s;
  }

  // The panel as a terminal shows it: what the dialogue wrote before each
  // line was typed, then that line.
  function showTranscript() {
    const text = dialogueText();
    const parts = [];
    let from = 0;
    typed.forEach((t, i) => {
      parts.push(span(text.slice(from, cuts[i]), "out"), span(t, "typed"));
      from = cuts[i];
    });
    parts.push(span(text.slice(from), "out"));
    transcript.replaceChildren(...parts);
    consolePanel.scrollTop = consolePanel.scrollHeight;
  }

  function rerun() {
    const done = runDialogue(encoder.encode(typed.join("")), ended);
    showTranscript();
    if (done) startPicture(typed.join("").replace(/\s+/g, " ").trim(), 0);
  }

  function startDialogue(prefill) {
    loop.on = false;
    typed = [];
    cuts = [];
    ended = false;
    picture.hidden = controls.hidden = true;
    consolePanel.hidden = false;
    rerun();
    line.value = prefill;
    line.focus();
  }

  // Enter gives the dialogue the line; Ctrl+D ends the answers there.
  line.addEventListener("keydown", (e) => {
    const end = e.key === "d" && e.ctrlKey;
    if (e.key !== "Enter" && !end) return;
    e.preventDefault();
    cuts.push(core._dialogue_length());
    typed.push(end ? line.value : line.value + "\n");
    if (end) ended = true;
    line.value = "";
    rerun();
  });
  consolePanel.addEventListener("click", () => line.focus());

  // The canvas at the largest whole multiple of its pixels that fits; with
  // 4:3 pixels each is 1.2 times as tall as it is wide, as on a 4:3 monitor.
  function fitCanvas() {
    const aspect = tallPixels ? 1.2 : 1;
    const w = picture.clientWidth, h = picture.clientHeight;
    const k = Math.max(1, Math.floor(Math.min(w / WIDTH, h / (HEIGHT * aspect))));
    screen.style.width = WIDTH * k + "px";
    screen.style.height = HEIGHT * k * aspect + "px";
  }

  const context = screen.getContext("2d");
  let frame = null;
  function draw() {
    const start = performance.now();
    const ptr = core._draw_picture();
    stats.sumsMs += performance.now() - start;
    if (!frame || frame.data.buffer !== core.HEAPU8.buffer || frame.ptr !== ptr) {
      frame = new ImageData(new Uint8ClampedArray(core.HEAPU8.buffer, ptr, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
      frame.ptr = ptr;
    }
    context.putImageData(frame, 0, 0);
    stats.drawMs += performance.now() - start;
    stats.drawn++;
  }

  const pauseButton = document.getElementById("pause");
  function setPaused(paused) {
    loop.paused = paused;
    pauseButton.textContent = paused ? "Resume (P)" : "Pause (P)";
  }

  // One frame of the program's loop: P toggles the motion, then the phase
  // advances while it runs.
  function step() {
    if (loop.pPressed) setPaused(!loop.paused);
    loop.pPressed = false;
    core._next_frame(loop.paused ? 0 : 1);
    if (!loop.paused) stats.advances++;
    return !loop.paused;
  }

  // Each animation frame takes the frames due on the 70 Hz grid since the
  // first one, however often the display refreshes, and draws the last.
  function tick(now) {
    if (!loop.on) return;
    if (loop.escPressed) {
      startDialogue(answers);
      return;
    }
    if (loop.origin === null) loop.origin = now;
    let due = core._refresh_tick(now - loop.origin) + 1;
    if (due - loop.done > CATCH_UP) loop.done = due - 1;
    let moved = false;
    for (; loop.done < due; loop.done++) moved = step() || moved;
    if (moved) draw();
    requestAnimationFrame(tick);
  }

  // The picture of the waves the dialogue entered, from frame 1; with a
  // frame number from the address, that frame, paused.
  function startPicture(text, pauseAt) {
    answers = text;
    consolePanel.hidden = true;
    picture.hidden = controls.hidden = false;
    linkField.value = "";
    fitCanvas();
    core._start_picture();
    Object.assign(loop, {on: true, origin: null, done: 0, pPressed: false, escPressed: false});
    setPaused(false);
    if (pauseAt > 0) {
      for (; loop.done < pauseAt; loop.done++) step();
      setPaused(true);
      draw();
    }
    requestAnimationFrame(tick);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  document.addEventListener("keydown", (e) => {
    if (!loop.on) return;
    if (e.key === "p" || e.key === "P") loop.pPressed = true;
    else if (e.key === "Escape") loop.escPressed = true;
    else if (e.key === "f" || e.key === "F" || e.key === "F11") toggleFullscreen();
    else return;
    e.preventDefault();
  });

  // The same as P and Esc, for a screen without keys.
  document.getElementById("pause").addEventListener("click", () => (loop.pPressed = true));
  document.getElementById("back").addEventListener("click", () => (loop.escPressed = true));
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
  shapeButton.addEventListener("click", () => {
    tallPixels = !tallPixels;
    shapeButton.textContent = tallPixels ? "Pixels: 4:3" : "Pixels: square";
    shapeButton.setAttribute("aria-pressed", String(tallPixels));
    fitCanvas();
  });
  document.getElementById("copy").addEventListener("click", () => {
    linkField.value = pageAddress() + "#" + cString(core._answers_text());
    linkField.select();
    if (navigator.clipboard) navigator.clipboard.writeText(linkField.value).catch(() => {});
  });
  window.addEventListener("resize", fitCanvas);
  document.addEventListener("fullscreenchange", fitCanvas);

  function cString(ptr) {
    let text = "";
    for (let i = ptr; core.HEAPU8[i] !== 0; i++) text += String.fromCharCode(core.HEAPU8[i]);
    return text;
  }

  function pageAddress() {
    return location.href.split(/[?#]/)[0];
  }

  // The answers in the address: "#1 50 5 2 160 100" or "?waves=1,50,5,2,160,100";
  // commas part answers as blanks do. "frame=N" in the query shows frame N, paused.
  function queryField(name) {
    for (const field of location.search.slice(1).split("&"))
      if (field.startsWith(name + "=")) return field.slice(name.length + 1);
    return null;
  }

  function fromAddress() {
    const hash = location.hash.slice(1);
    const text = hash !== "" ? hash : queryField("waves");
    if (text === null) return false;
    const bytes = addressBytes(text).map((b) => (b === 0x2c ? 0x20 : b));
    runDialogue(bytes, true);
    const frameField = queryField("frame");
    const pauseAt = /^[0-9]{1,6}$/.test(frameField || "") ? Number(frameField) : 0;
    startPicture(new TextDecoder().decode(bytes).replace(/\s+/g, " ").trim(), pauseAt);
    return true;
  }

  window.addEventListener("hashchange", () => {
    if (!fromAddress()) startDialogue("");
  });

  // The module with the SIMD128 lanes kernel where the browser has SIMD128
  // (this probe, a function of i8x16.splat and i8x16.popcnt, validates),
  // the portable one elsewhere or when the address asks for it.
  const SIMD128_PROBE = Uint8Array.of(0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                                      65, 0, 253, 15, 253, 98, 11);
  const simd128 = queryField("kernel") !== "portable" && WebAssembly.validate(SIMD128_PROBE);
  stats.module = simd128 ? "simd128" : "portable";
  (simd128 ? createRipplesCoreSimd128 : createRipplesCore)().then((instance) => {
    core = instance;
    if (!fromAddress()) startDialogue("");
  });
})();
