"""The page's frame rate and cost in headless Chromium, beside the native
renderer's: python3 bench/web.py WEB_BUILD_DIR NATIVE_BUILD_DIR."""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from browser import Browser, StaticServer  # noqa: E402

SECONDS = 4
COUNTS = (1, 5, 15)


def answers(n):
    """The native benchmark's waves: the prompts' example at varied centres and speeds."""
    waves = ["50,5,%d,%d,%d" % (-2 - i % 3 if i % 2 else 2 + i % 3, (37 * i) % 320, (53 * i) % 200) for i in range(n)]
    return "%d,%s" % (n, ",".join(waves))


def page_figures(browser, url, n):
    """Phase advances and frames shown a second, and milliseconds a frame:
    the sums with their colours, and the whole drawing onto the canvas."""
    browser.goto("about:blank")
    browser.wait_for("location.href === 'about:blank'", 10, "about:blank did not open")
    browser.goto(url + "#" + answers(n))
    browser.wait_for("document.getElementById('screen')?.ripplesStats?.drawn > 10", 30, "the page did not animate")
    before = browser.evaluate("Object.assign({}, document.getElementById('screen').ripplesStats)")
    started = time.monotonic()
    time.sleep(SECONDS)
    after = browser.evaluate("Object.assign({}, document.getElementById('screen').ripplesStats)")
    seconds = time.monotonic() - started
    d = {k: after[k] - before[k] for k in ("advances", "drawn", "sumsMs", "drawMs")}
    return d["advances"] / seconds, d["drawn"] / seconds, d["sumsMs"] / d["drawn"], d["drawMs"] / d["drawn"]


def native_figures(build):
    """Milliseconds per frame of the native sums: fast (lane kernels) and wave by wave."""
    with tempfile.TemporaryDirectory(prefix="ripples-bench-") as folder:
        path = os.path.join(folder, "native.json")
        subprocess.run([os.path.join(build, "bench", "bench_render"),
                        "--benchmark_filter=BM_(FastSums|WaveSums)/(1|5|15)$",
                        "--benchmark_out=" + path, "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        with open(path) as f:
            out = f.read()
    ms = {}
    for b in json.loads(out)["benchmarks"]:
        name, n = b["name"].split("/")
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
        ms[(name, int(n))] = b["real_time"] * scale
    return ms


def main():
    web, native = sys.argv[1], sys.argv[2]
    server = StaticServer(web)
    browser = Browser()
    try:
        page = {(module, n): page_figures(browser, server.url + "index.html" + query, n)
                for module, query in (("simd128", ""), ("portable", "?kernel=portable")) for n in COUNTS}
    finally:
        browser.close()
        server.close()
    ms = native_figures(native)
    print("The page in headless Chromium (%d s a run) beside the native sums (make bench):" % SECONDS)
    print("module    waves  frames/s  shown/s  sums ms  frame ms | native: fast ms  wave-by-wave ms"
          "  page sums / native fast  / native wave-by-wave")
    for (module, n), (rate, shown, sums, frame) in page.items():
        fast, waves = ms[("BM_FastSums", n)], ms[("BM_WaveSums", n)]
        print("%-8s  %5d  %8.1f  %7.1f  %7.3f  %8.3f | %15.3f  %15.3f  %24.1f  %21.1f"
              % (module, n, rate, shown, sums, frame, fast, waves, sums / fast, sums / waves))


if __name__ == "__main__":
    main()
