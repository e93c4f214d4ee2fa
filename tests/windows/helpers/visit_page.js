// Opens the program's page in Chromium as a user's browser would, waits until it has drawn its
// first folder and has answered a call, and closes it again.
"use strict";
const { chromium } = require("playwright-core");

(async () => {
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    await page.goto(process.argv[2]);
    await page.waitForFunction(() => document.getElementById("app").style.display === "grid", null, { timeout: 30000 });
    const version = await page.evaluate(() => backend.get_version());
    if (version !== "2.0.0") throw new Error("the page's call answered " + version);
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
