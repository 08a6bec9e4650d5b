#!/usr/bin/env node
// Passes per second of the page in headless Chromium against the replay
// tool's headless rate, in the same run, for the same lines and passes.
//
//   node bench/web/page_bench.js --page build-web/gyroglyphicon.html
//        --render build/gyroglyphicon-render [--browser /usr/bin/chromium] [--passes N]
//        [--rounds R]
//
// Each line is drawn R times on either side, taking turns, and the best
// rate of each side counts: on a machine that others share, the best of a
// few is the least disturbed.
'use strict';
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const puppeteer = require(path.join(__dirname, '../../tests/web/node_modules/puppeteer-core'));

const args = process.argv.slice(2);
// A few hundred milliseconds of drawing a line on either side: the steady
// rate, not the start of a process or of a page and the writing of a PNG.
const given = {browser: '/usr/bin/chromium', passes: '200000000', rounds: '3'};
for (let i = 0; i + 1 < args.length; i += 2) given[args[i].replace(/^--/, '')] = args[i + 1];
const passes = Number(given.passes);
const rounds = Math.max(1, Number(given.rounds));
const LINES = ['3 n 2 2 3 40 7 12 0', '3 y 5 2 2 3 40 7 12 0', '7 n 3 2 6 2 3 9 17 4 60 15'];

// The tool writes the picture too: a few milliseconds beside the passes.
function nativeRate(line) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-bench-png-'));
  try {
    const start = process.hrtime.bigint();
    execFileSync(given.render, ['--quiet', '--passes', String(passes), '-o', path.join(folder, 'picture.png'), '--',
                                ...line.split(' ')]);
    return passes / (Number(process.hrtime.bigint() - start) / 1e9);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

async function pageRate(browser, line) {
  const page = await browser.newPage();
  const url = pathToFileURL(path.resolve(given.page)).href + '#' + encodeURIComponent(line) + '&passes=' + passes;
  await page.goto(url);
  await page.waitForFunction(() => window.gyroglyphicon && window.gyroglyphicon.state() === 'still',
                             {timeout: 600000, polling: 100});
  const [ms, presents, gap] = await page.evaluate(() => [window.gyroglyphicon.drawingMilliseconds(),
    window.gyroglyphicon.presents(), window.gyroglyphicon.longestTurnGapMilliseconds()]);
  await page.close();
  return {rate: passes / (ms / 1000), presentsPerSecond: presents / (ms / 1000), gap};
}

// The main thread's busy share while the finished picture stands still.
async function stillCost(browser) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.resolve(given.page)).href + '#' + encodeURIComponent(LINES[0]) + '&passes=1000');
  await page.waitForFunction(() => window.gyroglyphicon && window.gyroglyphicon.state() === 'still');
  const before = await page.metrics();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const after = await page.metrics();
  await page.close();
  return (after.TaskDuration - before.TaskDuration) / (after.Timestamp - before.Timestamp);
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-bench-'));
  const browser = await puppeteer.launch({
    executablePath: given.browser, headless: true, args: ['--no-sandbox'], userDataDir: profile,
  });
  let lowest = Infinity;
  try {
    for (const line of LINES) {
      let native = 0;
      let web = {rate: 0};
      for (let round = 0; round < rounds; ++round) {
        native = Math.max(native, nativeRate(line));
        const drawn = await pageRate(browser, line);
        if (drawn.rate > web.rate) web = drawn;
      }
      lowest = Math.min(lowest, web.rate / native);
      console.log(`${line.padEnd(30)} native ${(native / 1e6).toFixed(1)} M passes/s, ` +
                  `page ${(web.rate / 1e6).toFixed(1)} M passes/s, ratio ${(web.rate / native).toFixed(2)}, ` +
                  `${web.presentsPerSecond.toFixed(0)} presents/s, longest wait for a turn ${web.gap.toFixed(1)} ms`);
    }
    console.log(`still picture: main thread busy ${(100 * await stillCost(browser)).toFixed(2)} % of the time`);
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(`lowest ratio ${lowest.toFixed(2)} (${passes} passes a line, best of ${rounds})`);
})();
