// What the page's browser tests share: their options, a named check that
// reports and goes on, Debian's Chromium through puppeteer-core, a fresh
// page at an address, waits on the page's state, typing and pasting, and the
// native program's run of the same keys.
'use strict';
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const puppeteer = require('puppeteer-core');

const WAIT_MS = 60000;

// node TEST_FILE GROUP --page FILE.html --browser CHROMIUM --native web_native_run --render gyroglyphicon-render
function options() {
  const args = process.argv.slice(2);
  const named = {test: args[0]};
  for (let i = 1; i + 1 < args.length; i += 2) named[args[i].replace(/^--/, '')] = args[i + 1];
  for (const key of ['page', 'browser', 'native', 'render']) {
    if (!named[key]) throw new Error('missing --' + key);
  }
  return named;
}

const given = options();
const pageUrl = pathToFileURL(path.resolve(given.page)).href;
const results = {passed: 0, failed: 0};

async function check(name, body) {
  try {
    await body();
    results.passed += 1;
    console.log('ok: ' + name);
  } catch (error) {
    results.failed += 1;
    console.log('FAILED: ' + name + '\n' + (error && error.stack ? error.stack : error));
  }
}

// Its own profile in a temporary folder, so that runs never share one.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-web-'));

async function launch() {
  return puppeteer.launch({
    executablePath: given.browser,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions'],
  });
}

const DESKTOP = {width: 800, height: 700};

// A fresh page at the address; the calendar clock fixed for the test.
// mediaFeatures: as the page's first look at them finds them.
async function openPage(browser, hash, clockSeconds, viewport, mediaFeatures) {
  const page = await browser.newPage();
  await page.setViewport(viewport || DESKTOP);
  if (mediaFeatures) await page.emulateMediaFeatures(mediaFeatures);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  if (clockSeconds !== undefined) {
    await page.evaluateOnNewDocument((seconds) => { window.gyroglyphiconTestClock = seconds; }, clockSeconds);
  }
  await page.goto(pageUrl + (hash || ''));
  await page.waitForFunction(() => window.gyroglyphicon && window.gyroglyphicon.state() !== 'loading',
                             {timeout: WAIT_MS});
  return page;
}

async function waitForState(page, state) {
  await page.waitForFunction((s) => window.gyroglyphicon.state() === s, {timeout: WAIT_MS, polling: 20}, state);
}

async function waitForKeyWait(page) {
  await page.waitForFunction(() => window.gyroglyphicon.waitingForKey(), {timeout: WAIT_MS, polling: 20});
}

// The picture stands after the first Esc, and the program has looked for
// a key several times since without finding the second.
async function waitForHeldPicture(page) {
  await waitForState(page, 'still');
  await page.waitForFunction(() => window.gyroglyphicon.stillWaits() >= 5, {timeout: WAIT_MS, polling: 20});
}

// Keys as a user types them: "\n" is Enter, "\b" Backspace.
async function typeKeys(page, keys) {
  for (const c of keys) {
    if (c === '\n') await page.keyboard.press('Enter');
    else if (c === '\b') await page.keyboard.press('Backspace');
    else await page.keyboard.type(c);
  }
}

async function paste(page, text) {
  await page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    (document.activeElement || document).dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
  }, text);
}

function nativeRun(clockSeconds, keys) {
  return JSON.parse(execFileSync(given.native, [String(clockSeconds), keys], {encoding: 'latin1'}));
}

async function pageState(page) {
  return page.evaluate(() => ({
    state: window.gyroglyphicon.state(),
    output: window.gyroglyphicon.output(),
    summaryLine: window.gyroglyphicon.summaryLine(),
    messages: window.gyroglyphicon.messages(),
  }));
}

// Runs the named group of tests, each a check, in one browser.
function runGroups(groups) {
  (async () => {
    const browser = await launch();
    try {
      const group = groups[given.test];
      if (!group) throw new Error('no such test: ' + given.test);
      await group(browser);
    } finally {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
    console.log(`${results.passed} passed, ${results.failed} failed`);
    process.exit(results.failed === 0 && results.passed > 0 ? 0 : 1);
  })().catch((error) => {
    console.error(error);
    process.exit(1);
  });
}

module.exports = {
  WAIT_MS, DESKTOP, given, pageUrl, check, openPage, waitForState, waitForKeyWait, waitForHeldPicture, typeKeys,
  paste, nativeRun, pageState, runGroups,
};
