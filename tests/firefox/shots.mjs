// The page in Debian's Firefox ESR, driven over WebDriver BiDi with
// puppeteer-core: for each job, the page opened at its address in a window
// of its size and device-pixel ratio, a paused frame waited for, and the
// window's screenshot in device pixels written to OUT/NAME.png. Prints one
// line of JSON: the console's errors and warnings, and for each job the
// ratio, the module taken, and the canvas's and its room's CSS rectangles.
//   node shots.mjs FIREFOX OUT JOBS_JSON
// where JOBS_JSON lists {name, url, width, height, ratio, script, ratioAfter,
// wait, read, viewAfter}: `wait`, an expression to wait for in place of a
// drawn frame; `viewAfter`, a height the window is given after the script;
// `read`, an expression whose value is the job's state, with no screenshot.
// Exceptions thrown uncaught are listed apart as well.
import puppeteer from "puppeteer-core";
import path from "node:path";

const [firefox, out, jobsJson] = process.argv.slice(2);
const jobs = JSON.parse(jobsJson);
const browser = await puppeteer.launch({browser: "firefox", executablePath: firefox, headless: true,
                                        protocolTimeout: 60000});
const errors = [], exceptions = [], states = {};
try {
  const page = await browser.newPage();
  page.on("console", (m) => ["error", "warn", "warning"].includes(m.type()) && errors.push(m.type() + ": " + m.text()));
  page.on("pageerror", (e) => {
    errors.push("exception: " + e.message);
    exceptions.push(e.message);
  });
  for (const job of jobs) {
    await page.setViewport({width: job.width, height: job.height, deviceScaleFactor: job.ratio});
    await page.goto("about:blank");
    await page.goto(job.url);
    await page.waitForFunction(job.wait || "document.getElementById('screen')?.ripplesStats?.drawn > 0", {timeout: 30000});
    if (job.script) await page.evaluate(job.script);
    if (job.viewAfter)  // the window shrunk, as by an on-screen keyboard
      await page.setViewport({width: job.width, height: job.viewAfter, deviceScaleFactor: job.ratio});
    if (job.read) {
      await page.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
      states[job.name] = await page.evaluate(job.read);
      continue;
    }
    if (job.ratioAfter)  // the same window on a screen of another ratio
      await page.setViewport({width: job.width, height: job.height, deviceScaleFactor: job.ratioAfter});
    // two animation frames: the canvas placed and painted
    await page.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
    states[job.name] = await page.evaluate(`(() => {
      const rect = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
      return {ratio: window.devicePixelRatio, module: document.getElementById('screen').ripplesStats.module, screen: rect("screen"), room: rect("picture")};
    })()`);
    await page.screenshot({path: path.join(out, job.name + ".png")});
  }
} finally {
  await browser.close();
}
console.log(JSON.stringify({errors, exceptions, states}));
