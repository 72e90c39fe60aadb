"""The README's picture of the page: the built page in headless Chromium,
served on the loopback, with two sources at a fixed frame, paused (a
frequency of 10, which does not flash).
Usage: web_screenshot.py WEB_BUILD_DIR"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from browser import Browser, StaticServer  # noqa: E402

ANSWERS = "2,40,10,2,100,100,40,10,2,220,100"
FRAME = 60


def main():
    server = StaticServer(sys.argv[1])
    browser = Browser(width=1000, height=740)
    try:
        browser.goto(server.url + "index.html?frame=%d#%s" % (FRAME, ANSWERS))
        browser.wait_for("document.getElementById('screen').ripplesStats.drawn > 0", 30, "the page drew nothing")
        browser.screenshot(os.path.join(HERE, "..", "docs", "web.png"))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
