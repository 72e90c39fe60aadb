// ripples in a web page: the console dialogue in a panel, then the picture
// on a canvas, both from the program's own core compiled to WebAssembly.
// Typed and linked text only ever reaches the dialogue as bytes to read;
// the page shows it through textContent and never as markup.
"use strict";

(function () {
  const WIDTH = 320, HEIGHT = 200;
  const CATCH_UP = 70; // frames a stalled page catches up at most; beyond that it skips
  const TICK_MS = 1e3 / 70; // the 70 Hz grid's period, as refresh_tick counts it
  // The most bytes the module is given at once: the typed text, or the
  // address's answers. Far beyond any dialogue's answers, far below its memory.
  const MOST_BYTES = 1 << 20;

  const consolePanel = document.getElementById("console");
  const transcript = document.getElementById("transcript");
  const line = document.getElementById("line");
  const prompt = document.getElementById("prompt");
  const refused = document.getElementById("refused");
  const intro = document.getElementById("intro");
  const picture = document.getElementById("picture");
  const screen = document.getElementById("screen");
  const controls = document.getElementById("controls");
  const notice = document.getElementById("notice");
  const shapeButton = document.getElementById("shape");
  const linkField = document.getElementById("link");
  const pauseButton = document.getElementById("pause");
  const announce = document.getElementById("announce");

  let core = null;
  let typed = [];      // the lines typed so far, each with its line end (the last one may lack it)
  let ended = false;   // the answers end after the typed text, as a closed pipe
  let cuts = [];       // how much of the dialogue's text was written before each typed line
  let answers = "";    // the answers of the picture, for Esc to bring back
  let tallPixels = false;

  // The frame loop's state: see step() and tick(). An animation frame is
  // asked for only while the picture moves and the page is seen; `resync`
  // puts the next frame due at the next animation frame, after any absence.
  const loop = {on: false, paused: false, origin: null, done: 0, pPressed: false, escPressed: false,
                asked: false, resync: false};
  // Counts for the benchmark and the tests: phase advances, frames drawn,
  // animation frames asked for, and the milliseconds spent on the sums (with
  // their colours) and on the whole drawing.
  // They hang on the canvas element, not on the window: the page leaves no global.
  const stats = screen.ripplesStats = {advances: 0, drawn: 0, frames: 0, sumsMs: 0, drawMs: 0};

  // The bytes of the address's text: each %XX escape the byte it names,
  // anything else in UTF-8, as typed text is. One pass: the text between
  // escapes is encoded whole (3 bytes at most for each UTF-16 unit).
  const encoder = new TextEncoder();
  function hexDigit(code) {
    const lower = code | 0x20;
    if (code >= 0x30 && code <= 0x39) return code - 0x30;
    return lower >= 0x61 && lower <= 0x66 ? lower - 0x57 : -1; // NaN past the end: -1
  }
  function addressBytes(text) {
    const bytes = new Uint8Array(text.length * 3);
    let n = 0, from = 0;
    for (let i = text.indexOf("%"); i !== -1; i = text.indexOf("%", i + 1)) {
      const high = hexDigit(text.charCodeAt(i + 1)), low = hexDigit(text.charCodeAt(i + 2));
      if (high < 0 || low < 0) continue;
      if (i > from) n += encoder.encodeInto(text.slice(from, i), bytes.subarray(n)).written;
      bytes[n++] = high * 16 + low;
      i += 2;
      from = i + 1;
    }
    n += encoder.encodeInto(text.slice(from), bytes.subarray(n)).written;
    return bytes.subarray(0, n);
  }

  // `what` and its verb ("The line is", "The address's answers are"); the
  // length in bytes, or null where it is only known to be more than 3 times
  // the most (an escape of 3 characters is 1 byte).
  function refuse(what, length) {
    const bytes = length === null ? "more than " + (3 * MOST_BYTES).toLocaleString("en") : length.toLocaleString("en");
    refused.textContent = what + " too long for the page: " + bytes + " bytes, at most "
                          + MOST_BYTES.toLocaleString("en") + ". None of it was read.";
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
  // line was typed, then that line. Only what is new is added, so that the
  // live region reads out the new prompt alone; the field is named by the
  // question it waits for, the last line written.
  function showTranscript() {
    const text = core ? dialogueText() : ""; // nothing asked before the module is there
    const parts = [];
    let from = 0;
    typed.forEach((t, i) => {
      parts.push(["out", text.slice(from, cuts[i])], ["typed", t]);
      from = cuts[i];
    });
    parts.push(["out", text.slice(from)]);
    const shown = transcript.children;
    let same = 0;
    while (same < shown.length && same < parts.length && shown[same].className === parts[same][0]
           && shown[same].textContent === parts[same][1])
      same++;
    while (shown.length > same) shown[shown.length - 1].remove();
    transcript.append(...parts.slice(same).map(([cls, t]) => span(t, cls)));
    const asking = text.slice(from).trimEnd(); // written since the last line typed
    if (asking !== "") prompt.textContent = asking.slice(asking.lastIndexOf("\n") + 1);
    consolePanel.scrollTop = consolePanel.scrollHeight;
  }

  function rerun() {
    const done = runDialogue(encoder.encode(typed.join("")), ended);
    showTranscript();
    if (done) startPicture(typed.join("").replace(/\s+/g, " ").trim(), 0);
  }

  function showDialogue() {
    loop.on = false;
    watchRatioWhileShown(false);
    picture.hidden = controls.hidden = notice.hidden = true;
    consolePanel.hidden = intro.hidden = false;
  }

  function startDialogue(prefill) {
    showDialogue();
    refused.textContent = "";
    typed = [];
    cuts = [];
    ended = false;
    rerun();
    line.value = prefill;
    line.focus();
  }

  // Enter gives the dialogue the line; Ctrl+D ends the answers there. A line
  // that would take the typed text past what the module is given is refused.
  line.addEventListener("keydown", (e) => {
    const end = e.key === "d" && e.ctrlKey;
    if (e.key !== "Enter" && !end) return;
    e.preventDefault();
    if (!line.disabled) enterLine(end); // disabled: the module could not load, and the panel says so
  });
  function enterLine(end) {
    const text = end ? line.value : line.value + "\n";
    const length = encoder.encode(typed.join("")).length + encoder.encode(text).length;
    if (length > MOST_BYTES) {
      refuse("The line is", length);
      return;
    }
    refused.textContent = "";
    cuts.push(core ? core._dialogue_length() : 0); // typed ahead of the first question: before it
    typed.push(text);
    if (end) ended = true;
    line.value = "";
    if (!core) { // typed ahead: shown now, read once the module is there
      showTranscript();
      return;
    }
    rerun();
    // The last answer starts the picture: the focus goes on to its first control.
    if (!picture.hidden) pauseButton.focus();
  }
  consolePanel.addEventListener("click", () => line.focus());
  // The field takes keys from the start: lines typed while the module still
  // loads are kept and read once it is there, as a terminal keeps them.
  line.focus();

  // An on-screen keyboard shrinks the layout viewport or only the visual
  // one: the field, after its question, is brought back into view.
  function keepFieldInView() {
    if (consolePanel.hidden || document.activeElement !== line) return;
    consolePanel.scrollTop = consolePanel.scrollHeight;
    line.scrollIntoView({block: "nearest", inline: "nearest"});
  }
  window.addEventListener("resize", keepFieldInView);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", keepFieldInView);

  // The picture's whole factors in device pixels: square, the largest k
  // that fits; with 4:3 pixels, as the desktop program chooses them, the
  // tallest rows ky that fit with kx, the nearest to ky / 1.2 (a half rounded
  // up), within the width. Where not even 1 x 1 fits, a fraction of a pixel.
  function pictureFactors(w, h) {
    const mostX = Math.floor(w / WIDTH), mostY = Math.floor(h / HEIGHT);
    if (mostX < 1 || mostY < 1) {
      const k = Math.min(w / WIDTH, h / HEIGHT);
      return [k, k];
    }
    if (!tallPixels) return [Math.min(mostX, mostY), Math.min(mostX, mostY)];
    for (let ky = mostY; ky > 1; ky--) {
      const kx = Math.floor((10 * ky + 6) / 12);
      if (kx <= mostX) return [kx, ky];
    }
    return [1, 1];
  }

  // The picture's room in device pixels, exact where the browser says
  // (devicePixelContentBoxSize), and the canvas on whole device pixels in
  // its middle, so that each picture pixel covers whole device pixels alone.
  // The canvas keeps its 320 x 200 CSS pixels and is moved and scaled by a
  // transform: CSS lengths are kept in 64ths of a pixel, which miss most
  // device pixels at ratios such as 1.25 or 1.5, and a canvas whose edges
  // fall between device pixels is drawn blended at its edges.
  let roomDevice = null; // [width, height] in device pixels, where the browser says
  let fittedRatio = null; // the ratio the canvas was last fitted at
  function fitCanvas() {
    if (picture.hidden) return;
    const ratio = window.devicePixelRatio || 1;
    fittedRatio = ratio;
    const box = picture.getBoundingClientRect();
    // The observer's size, unless it is not the one of this ratio (as where
    // the ratio changed since, or is emulated apart from it).
    const near = (exact, css) => exact !== undefined && Math.abs(exact - css * ratio) < 1 ? exact : Math.floor(css * ratio + 1e-3);
    const w = near(roomDevice ? roomDevice[0] : undefined, box.width);
    const h = near(roomDevice ? roomDevice[1] : undefined, box.height);
    const [kx, ky] = pictureFactors(w, h);
    shapeButton.textContent = !tallPixels ? "Pixels: square"
                              : kx !== ky ? "Pixels: 4:3" : "Pixels: 4:3 (too small here: square)";
    const left = Math.ceil(box.left * ratio - 1e-3) + Math.floor((w - WIDTH * kx) / 2);
    const top = Math.ceil(box.top * ratio - 1e-3) + Math.floor((h - HEIGHT * ky) / 2);
    screen.style.transform = "translate(" + (left / ratio - box.left) + "px, " + (top / ratio - box.top) + "px) scale("
                             + kx / ratio + ", " + ky / ratio + ")";
  }
  const resized = new ResizeObserver((entries) => {
    const size = entries[0].devicePixelContentBoxSize;
    roomDevice = size ? [size[0].inlineSize, size[0].blockSize] : null;
    fitCanvas();
  });
  try {
    resized.observe(picture, {box: "device-pixel-content-box"});
  } catch (e) {
    resized.observe(picture);
  }
  // A new ratio with the same CSS size (a window moved to another screen)
  // resizes nothing where the observer has no device-pixel box.
  function watchRatio() {
    matchMedia("(resolution: " + window.devicePixelRatio + "dppx)").addEventListener("change", () => {
      fitCanvas();
      watchRatio();
    }, {once: true});
  }
  watchRatio();
  // Chromium changes the ratio without a change of that query, or a resize
  // seen by the observer: while the picture shows, the ratio is looked at
  // twice a second as well.
  let ratioTimer = null;
  function watchRatioWhileShown(shown) {
    clearInterval(ratioTimer);
    ratioTimer = shown ? setInterval(() => window.devicePixelRatio !== fittedRatio && fitCanvas(), 500) : null;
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

  function setPaused(paused) {
    loop.paused = paused;
    pauseButton.textContent = paused ? "Resume (P)" : "Pause (P)";
    if (!paused) notice.hidden = true;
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

  function askFrame() {
    if (loop.asked) return;
    loop.asked = true;
    stats.frames++;
    requestAnimationFrame(tick);
  }

  // A key, a button or the page shown again, while no animation frame is
  // asked for: the next frame is due at the next one, however long the loop
  // was idle.
  function wake() {
    if (!loop.on || loop.asked) return;
    loop.resync = true;
    askFrame();
  }

  // Each animation frame takes the frames due on the 70 Hz grid since the
  // first one, however often the display refreshes, and draws the last. The
  // grid starts at the first frame, and again after an absence: its origin
  // so that frame done + 1 is due now.
  function tick(now) {
    loop.asked = false;
    if (!loop.on) return;
    if (loop.escPressed) {
      startDialogue(answers);
      return;
    }
    if (loop.origin === null || loop.resync) loop.origin = now - loop.done * TICK_MS - 1e-3;
    loop.resync = false;
    let due = core._refresh_tick(now - loop.origin) + 1;
    if (due - loop.done > CATCH_UP) loop.done = due - 1;
    let moved = false;
    for (; loop.done < due; loop.done++) moved = step() || moved;
    if (moved) draw();
    if (!loop.paused && !document.hidden) askFrame();
  }

  document.addEventListener("visibilitychange", () => {
    if (document.hidden) loop.resync = true;
    else if (!loop.paused) wake();
  });

  // The answers as stored, in words: the canvas's text alternative.
  function describeWaves(stored) {
    const numbers = stored.split(",");
    const count = Number(numbers[0]);
    const waves = [];
    for (let i = 0; i < count; i++) {
      const [a, f, s, x, y] = numbers.slice(1 + 5 * i, 6 + 5 * i);
      waves.push("wave " + (i + 1) + ": amplitude " + a + ", frequency " + f + ", speed " + s + ", centre " + x + ", " + y);
    }
    return "The picture of " + count + (count === 1 ? " wave" : " waves") + (count ? ": " + waves.join("; ") : "");
  }

  // Where the flashing pixels lie, in words.
  function flashingWhere(share) {
    if (share >= 0.95) return "over nearly all of the picture";
    return share >= 0.5 ? "over most of the picture" : "over part of the picture";
  }

  // The notice, and the same words in the live region, which is always
  // there, so that a screen reader says them as they change.
  function showNotice(text, play) {
    document.getElementById("notice-text").textContent = text;
    document.getElementById("play").textContent = play;
    notice.hidden = false;
    announce.textContent = text;
  }

  // The picture of the waves the dialogue entered, from frame 1; with a
  // frame number from the address, that frame, paused. A picture that would
  // flash, or any where the person asks for less motion, opens paused at
  // frame 1 and says why.
  function startPicture(text, pauseAt) {
    answers = text;
    consolePanel.hidden = intro.hidden = true;
    picture.hidden = controls.hidden = false;
    linkField.value = "";
    watchRatioWhileShown(true);
    Object.assign(loop, {on: true, origin: null, done: 0, pPressed: false, escPressed: false, resync: false});
    setPaused(false);
    core._start_picture();
    const stored = cString(core._answers_text());
    screen.setAttribute("aria-label", describeWaves(stored));
    // The core's check, in halves of a flash a second: a half rounds up, so
    // that 3.5 never reads as 3, within the limit.
    const flashes = core._picture_flashes();
    announce.textContent = "";
    if (flashes > 0)
      showNotice("Paused: this picture flashes about " + Math.floor(flashes + 0.5) + " times a second, "
                 + flashingWhere(core._flashing_share()) + ", which can cause seizures in people with "
                 + "photosensitive epilepsy.", "Play anyway");
    else if (flashes < 0)
      showNotice("Paused: there was no memory to check whether this picture flashes.", "Play anyway");
    else if (matchMedia("(prefers-reduced-motion: reduce)").matches)
      showNotice("Paused: your system asks for reduced motion.", "Play");
    if (!notice.hidden && pauseAt === 0) pauseAt = 1;
    fitCanvas();
    if (pauseAt > 0) {
      for (; loop.done < pauseAt; loop.done++) step();
      setPaused(true);
      draw();
      return;
    }
    askFrame();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }

  function pressP() {
    loop.pPressed = true;
    wake();
  }

  function pressEsc() {
    loop.escPressed = true;
    wake();
  }

  // The picture's keys; those with Ctrl, Alt or Meta are the browser's, and
  // a held P or F acts once.
  document.addEventListener("keydown", (e) => {
    if (!loop.on || e.ctrlKey || e.altKey || e.metaKey) return;
    const held = e.repeat;
    if (e.key === "p" || e.key === "P") held || pressP();
    else if (e.key === "Escape") pressEsc();
    else if (e.key === "f" || e.key === "F" || e.key === "F11") held || toggleFullscreen();
    else return;
    e.preventDefault();
  });

  // The same as P and Esc, for a screen without keys.
  pauseButton.addEventListener("click", pressP);
  document.getElementById("play").addEventListener("click", pressP);
  document.getElementById("back").addEventListener("click", pressEsc);
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);
  shapeButton.addEventListener("click", () => {
    tallPixels = !tallPixels;
    shapeButton.setAttribute("aria-pressed", String(tallPixels));
    fitCanvas();
  });
  document.getElementById("copy").addEventListener("click", () => {
    linkField.value = pageAddress() + "#" + cString(core._answers_text());
    linkField.select();
    if (navigator.clipboard) navigator.clipboard.writeText(linkField.value).catch(() => {});
  });
  document.getElementById("fullscreen").hidden = !document.fullscreenEnabled;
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
    const bytes = text.length <= 3 * MOST_BYTES ? addressBytes(text) : null;
    if (!bytes || bytes.length > MOST_BYTES) {
      startDialogue("");
      refuse("The address's answers are", bytes ? bytes.length : null);
      return true;
    }
    refused.textContent = "";
    bytes.forEach((b, i) => b === 0x2c && (bytes[i] = 0x20));
    runDialogue(bytes, true);
    const frameField = queryField("frame");
    const pauseAt = /^[0-9]{1,6}$/.test(frameField || "") ? Number(frameField) : 0;
    startPicture(new TextDecoder().decode(bytes).replace(/\s+/g, " ").trim(), pauseAt);
    return true;
  }


  // The module with the SIMD128 lanes kernel where the browser has SIMD128
  // (this probe, a function of i8x16.splat and i8x16.popcnt, validates),
  // the portable one elsewhere or when the address asks for it. The single
  // file holds each module's WebAssembly in a data block, handed to its
  // loader, which then fetches nothing; beside the page's other files, only
  // the loader taken is added, and it fetches its .wasm.
  const SIMD128_PROBE = Uint8Array.of(0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                                      65, 0, 253, 15, 253, 98, 11);
  const simd128 = queryField("kernel") !== "portable" && WebAssembly.validate(SIMD128_PROBE);
  stats.module = simd128 ? "simd128" : "portable";
  const moduleName = simd128 ? "ripples_core_simd128" : "ripples_core";

  function loadModule() {
    const factory = () => (simd128 ? createRipplesCoreSimd128 : createRipplesCore);
    const embedded = document.getElementById(moduleName + ".wasm");
    if (embedded) {
      const text = atob(embedded.textContent.trim());
      const wasmBinary = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) wasmBinary[i] = text.charCodeAt(i);
      return factory()({wasmBinary});
    }
    return new Promise((resolve, reject) => {
      const loader = document.createElement("script");
      loader.src = moduleName + ".js";
      loader.onload = resolve;
      loader.onerror = () => reject(new Error("the page could not load " + loader.src));
      document.head.append(loader);
    }).then(() => factory()());
  }

  // Until the module is there, the address is read and a line entered
  // once it is; where it cannot be loaded, the console panel says why and
  // what to do.
  function moduleFailed(error) {
    refused.textContent = "The page could not load its WebAssembly module (" + (error && error.message || error)
                          + "). Open ripples.html, which holds the whole page in one file, or serve this folder "
                          + "(for example with: python3 -m http.server) and open its address.";
    line.disabled = true;
  }

  Promise.resolve().then(loadModule).then((instance) => {
    core = instance;
    window.addEventListener("hashchange", () => {
      if (!fromAddress()) startDialogue("");
    });
    if (fromAddress()) return;
    showDialogue();
    rerun(); // over the lines typed ahead, the line being typed left as it is
    // Where those lines were the last answer, the focus goes on to the picture's first control.
    (picture.hidden ? line : pauseButton).focus();
  }).catch(moduleFailed);
})();
