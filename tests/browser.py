"""Headless Chromium driven through its DevTools protocol on a pipe (no
network port, no client library), and a static web server on the loopback:
what the page's tests and its benchmark start and stop."""
import base64
import functools
import http.server
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from harness import busy_factor

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


class BrowserError(Exception):
    pass


class Browser:
    """One headless Chromium with one page. Every wait has a deadline."""

    def __init__(self, width=1280, height=800):
        self.dir = tempfile.mkdtemp(prefix="ripples-chromium-")
        to_chromium = os.pipe()    # it reads commands on its descriptor 3
        from_chromium = os.pipe()  # and writes replies and events on 4
        args = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions", "--mute-audio",
                "--user-data-dir=" + os.path.join(self.dir, "profile"), "--remote-debugging-pipe",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox refuses to run as root
        shell = 'exec "$0" "$@" 3<&%d 4>&%d' % (to_chromium[0], from_chromium[1])
        # In a session of its own, so that its helper processes can be ended with it.
        with open(os.path.join(self.dir, "stderr"), "wb") as stderr:
            self.process = subprocess.Popen(["sh", "-c", shell] + args, pass_fds=(to_chromium[0], from_chromium[1]),
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                                            start_new_session=True)
        os.close(to_chromium[0])
        os.close(from_chromium[1])
        self.out, self.inp = to_chromium[1], from_chromium[0]
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.errors = []  # exceptions thrown in the page and errors it logged
        try:
            target = self.call("Target.createTarget", {"url": "about:blank"}, session=None, timeout=30)
            self.session = self.call("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                                     session=None)["sessionId"]
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.call("Log.enable")
        except Exception:
            self.close()
            raise

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        try:  # any of its helpers left behind: its session's group bears its id
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        for fd in (self.out, self.inp):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.inp], [], [], left)[0]:
                raise BrowserError("Chromium did not answer in time")
            chunk = os.read(self.inp, 1 << 20)
            if not chunk:
                raise BrowserError("Chromium ended: " + self.stderr()[-2000:])
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def _note(self, message):
        method = message.get("method")
        if method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.errors.append(details.get("exception", {}).get("description") or details.get("text"))
        elif method == "Runtime.consoleAPICalled" and message["params"]["type"] in ("error", "warning"):
            self.errors.append(" ".join(str(a.get("value", a.get("description"))) for a in message["params"]["args"]))
        elif method == "Log.entryAdded" and message["params"]["entry"]["level"] == "error":
            # the browser's own: blocked by the policy, failed loads, and the like (its warnings
            # include advice on the tests' own reading of the canvas)
            entry = message["params"]["entry"]
            self.errors.append("%s: %s %s" % (entry["source"], entry["text"], entry.get("url", "")))
        self.events.append(message)

    def call(self, method, params=None, session="page", timeout=20):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        os.write(self.out, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout * busy_factor()  # a busy machine's browser answers later
        while True:
            reply = self._message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"]))
                return reply["result"]
            self._note(reply)

    def evaluate(self, expression, timeout=20):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression[:80], result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, message):
        """Until the expression is true in the page, or fail saying what did not happen."""
        wait_for_page(self.evaluate, BrowserError, expression, timeout, message)

    def set_view(self, width, height, ratio=1.0, mobile=False):
        """A window of width x height CSS pixels at the given device-pixel ratio."""
        self.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": ratio,
                                                          "mobile": mobile})

    def reset_view(self):
        self.call("Emulation.clearDeviceMetricsOverride")

    def emulate_media(self, features):
        """Media features as the page's media queries see them, such as
        [("prefers-reduced-motion", "reduce")]; [] for the defaults."""
        self.call("Emulation.setEmulatedMedia", {"features": [{"name": n, "value": v} for n, v in features]})

    def goto(self, url):
        self.events.clear()
        self.call("Page.navigate", {"url": url})

    # Keys as a keyboard sends them: text into the focused element, the
    # named keys as key events.
    KEYS = {"Enter": (13, "Enter", "\r"), "Escape": (27, "Escape", None), "p": (80, "KeyP", "p"),
            "f": (70, "KeyF", "f"), "d": (68, "KeyD", None), "Tab": (9, "Tab", None)}

    def type_text(self, text):
        self.call("Input.insertText", {"text": text})

    def press(self, key, ctrl=False):
        code, name, text = self.KEYS[key]
        down = {"type": "keyDown" if text and not ctrl else "rawKeyDown", "key": key, "code": name,
                "windowsVirtualKeyCode": code, "modifiers": 2 if ctrl else 0}
        if text and not ctrl:
            down["text"] = text
        self.call("Input.dispatchKeyEvent", down)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": name,
                                             "windowsVirtualKeyCode": code, "modifiers": 2 if ctrl else 0})

    def canvas_rgba(self, selector="#screen"):
        """The canvas's pixels, RGBA row by row, as getImageData reads them."""
        data = self.evaluate("""(() => {
            const c = document.querySelector(%s);
            const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
            let s = "";
            for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
            return btoa(s);
        })()""" % json.dumps(selector), timeout=30)
        return base64.b64decode(data)

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", {"format": "png"}, timeout=30)
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def screenshot_rgb(self):
        """What the window shows, in device pixels: (width, height, RGB bytes row by row)."""
        shot = base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"}, timeout=30)["data"])
        return png_rgb(shot)

    def stderr(self):
        try:
            with open(os.path.join(self.dir, "stderr"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""


def wait_for_page(evaluate, error, expression, timeout, message):
    """Polls the expression through a driver's evaluate until it is true, or
    raises error(message); the driver's error while the page still loads
    counts as not yet."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            if evaluate(expression):
                return
        except error:
            pass
        if time.monotonic() > deadline:
            raise error(message)
        time.sleep(0.05)


def png_rgb(png):
    """A PNG's size and its pixels as RGB bytes, row by row (ImageMagick's convert)."""
    size = subprocess.run(["/usr/bin/convert", "png:-", "-format", "%w %h", "info:"], input=png,
                          capture_output=True, check=True, timeout=60).stdout.split()
    rgb = subprocess.run(["/usr/bin/convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True,
                         check=True, timeout=60).stdout
    return int(size[0]), int(size[1]), rgb


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png",
                      ".wasm": "application/wasm", "": "application/octet-stream"}

    def log_message(self, *args):
        pass


class StaticServer:
    """The given folder over HTTP on the loopback, on a free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(timeout=10)
