"""WebKit, the engine of Safari, through Debian's WebKitWebDriver (a W3C
WebDriver server) and WebKitGTK's MiniBrowser, on a private Xvfb: one
browser window with one page. Every call has a deadline."""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import urllib.error
import urllib.request

import browser
import harness

DRIVER = shutil.which("WebKitWebDriver")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


class WebKitError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKit:
    def __init__(self, width=1000, height=700, scale=1):
        """`scale`: GTK's whole window scale (GDK_SCALE), the page's device-pixel ratio."""
        self.x = harness.Xvfb("1600x1200x24")
        self.dir = tempfile.mkdtemp(prefix="ripples-webkit-")
        self.port = free_port()
        env = dict(self.x.env, HOME=self.dir, XDG_RUNTIME_DIR=self.dir, GDK_SCALE=str(scale))
        with open(os.path.join(self.dir, "stderr"), "wb") as err:
            self.proc = subprocess.Popen([DRIVER, "--port=%d" % self.port], stdout=subprocess.DEVNULL, stderr=err,
                                         env=env, start_new_session=True)
        self.session = None
        try:
            harness.wait_until(self.listening, 20, "WebKitWebDriver did not listen")
            caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
                "binary": MINIBROWSER, "args": ["--automation"]}}}}
            self.session = self.call("POST", "/session", caps, timeout=60)["sessionId"]
            self.set_size(width, height)
        except Exception:
            self.close()
            raise

    def listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return True
        except OSError:
            return False

    def call(self, method, path, body=None, timeout=30):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.loads(reply.read())["value"]
        except urllib.error.HTTPError as e:
            raise WebKitError("%s %s: %s" % (method, path, e.read()[:500])) from None
        except OSError as e:
            raise WebKitError("%s %s: %s" % (method, path, e)) from None

    def set_size(self, width, height):
        self.call("POST", "/session/%s/window/rect" % self.session, {"width": width, "height": height})

    def press(self, *keys):
        """Keys pressed on the browser's window, as a person does (the
        browser's own shortcuts, such as its zoom, included)."""
        window = self.x.run("xdotool", "search", "--onlyvisible", "--class", "MiniBrowser", timeout=10).stdout.split()
        if len(window) != 1:
            raise WebKitError("not one browser window: %r" % window)
        run = self.x.run("xdotool", "windowfocus", "--sync", window[0], "key", "--clearmodifiers", *keys, timeout=10)
        if run.returncode != 0:
            raise WebKitError("xdotool could not press %s: %s" % (" ".join(keys), run.stderr))

    def goto(self, url):
        self.call("POST", "/session/%s/url" % self.session, {"url": url}, timeout=60)

    def evaluate(self, expression):
        return self.call("POST", "/session/%s/execute/sync" % self.session,
                         {"script": "return (%s);" % expression, "args": []})

    def wait_for(self, expression, timeout, message):
        browser.wait_for_page(self.evaluate, WebKitError, expression, timeout, message)

    def screenshot_png(self):
        return base64.b64decode(self.call("GET", "/session/%s/screenshot" % self.session, timeout=60))

    def close(self):
        if self.session:
            try:
                self.call("DELETE", "/session/" + self.session, timeout=20)
            except WebKitError:
                pass
        harness.stop_process(self.proc)
        try:  # its browser and web processes, in its session's group
            os.killpg(self.proc.pid, 9)
        except ProcessLookupError:
            pass
        self.x.stop()
        shutil.rmtree(self.dir, ignore_errors=True)
