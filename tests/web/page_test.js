#!/usr/bin/env node
// The page in Debian's Chromium, headless: the dialogue cell by cell against
// the native program, Esc twice and the summary line, the replay address
// pixel by pixel against the replay tool's PNG, a bad line's message, and
// the page working from disk with the network cut off.
//
//   node page_test.js dialogue|replay|file_url --page FILE.html --browser CHROMIUM
//        --native web_native_run --render gyroglyphicon-render
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const puppeteer = require('puppeteer-core');

const WAIT_MS = 60000;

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

// A fresh page at the address; the calendar clock fixed for the test.
async function openPage(browser, hash, clockSeconds) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 700});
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
    document.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
  }, text);
}

function nativeRun(clockSeconds, keys) {
  return JSON.parse(execFileSync(given.native, [String(clockSeconds), keys], {encoding: 'latin1'}));
}

function describeScreen(screen) {
  return screen.rows.map((row, r) => row.replace(/ +$/, '') + (r === screen.cursor[0] ? '   <- cursor ' + screen.cursor[1] : ''))
      .join('\n');
}

function assertSameScreen(shown, expected) {
  for (let row = 0; row < 25; ++row) {
    for (let column = 0; column < 80; ++column) {
      const same = shown.rows[row][column] === expected.rows[row][column] &&
                   shown.colours[row][column] === expected.colours[row][column];
      if (!same) {
        assert.fail(`cell ${row},${column}: page '${shown.rows[row][column]}' colour ${shown.colours[row][column]}, ` +
                    `native '${expected.rows[row][column]}' colour ${expected.colours[row][column]}\n` +
                    `page:\n${describeScreen(shown)}\nnative:\n${describeScreen(expected)}`);
      }
    }
  }
  assert.deepEqual(shown.cursor, expected.cursor, 'cursor');
}

const CLOCK = 40000;
const FULL_ANSWERS = '3\nn\n\n\n3\n3\n40\n2\n0\n';

// Typed into the page until it waits for the next key.
const DIALOGUE_CASES = [
  {name: 'the banner and the first question', keys: ''},
  {name: 'detail, plain mode, both origins left empty', keys: '3\nn\n\n\n'},
  {name: 'rejected answers asked again', keys: '0\nx\n-4\n5\nq\ny\n12\n'},
  {name: 'Backspace edits the typed line', keys: '34\b\b7\nN\n5\b\n3\n'},
  {name: 'answers that scroll the screen', keys: '0\n'.repeat(30)},
  {name: 'several answers on one line', keys: '3 n 2 2 10 2 40 3\n'},
  {name: 'up to the background colour', keys: '3\nn\n\n\n3\n3\n40\n2\n'},
];

async function dialogueTests(browser) {
  for (const [index, test] of DIALOGUE_CASES.entries()) {
    await check('text screen: ' + test.name, async () => {
      const page = await openPage(browser, '', CLOCK + index);
      await typeKeys(page, test.keys);
      await waitForKeyWait(page);
      const shown = await page.evaluate(() => window.gyroglyphicon.textScreen());
      assertSameScreen(shown, nativeRun(CLOCK + index, test.keys).screen);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  await check('a pasted line of answers works like typing it', async () => {
    const page = await openPage(browser, '', CLOCK);
    await paste(page, '3 n 2 2 10 2 40 3\n');
    await waitForKeyWait(page);
    const shown = await page.evaluate(() => window.gyroglyphicon.textScreen());
    assertSameScreen(shown, nativeRun(CLOCK, '3 n 2 2 10 2 40 3\n').screen);
    await page.close();
  });

  for (const clock of [CLOCK, 65535 + 17]) {
    await check(`the whole run, Esc twice, the summary line (clock ${clock})`, async () => {
      const page = await openPage(browser, '', clock);
      await typeKeys(page, FULL_ANSWERS);
      await waitForState(page, 'drawing');
      await page.keyboard.press('Escape');
      // The picture stands until the second Esc, however long that takes.
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await page.evaluate(() => window.gyroglyphicon.state()), 'drawing', 'held after one Esc');
      assert.equal(await page.evaluate(() => window.gyroglyphicon.summaryLine()), '', 'no line before the second Esc');
      await page.keyboard.press('Escape');
      await waitForState(page, 'ended');
      const native = nativeRun(clock, FULL_ANSWERS);
      assert.equal(await page.evaluate(() => window.gyroglyphicon.output()), native.output);
      const shown = await page.evaluate(() => window.gyroglyphicon.textScreen());
      assert.equal(shown.rows[0].trimEnd(), native.output.trimEnd(), 'the line stands on the text screen');
      assert.equal(await page.$eval('#copy', (b) => b.disabled), false, 'the copy button');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  await check('the count and tempo beside the picture, the keys, and the link to the stopped picture', async () => {
    const page = await openPage(browser, '', CLOCK);
    await typeKeys(page, FULL_ANSWERS);
    await waitForState(page, 'drawing');
    const status = () => page.$eval('#status', (s) => s.textContent);
    const shows = (pattern) => page.waitForFunction(
        (source) => new RegExp(source).test(document.getElementById('status').textContent),
        {timeout: WAIT_MS, polling: 20}, pattern.source);
    await shows(/^[\d,]+ passes — unpaced \(−\/\+\) — Esc stops$/);
    await page.keyboard.type('-');
    await shows(/ — 64 M\/s \(−\/\+\) — /);
    for (let i = 0; i < 9; ++i) await page.keyboard.type('-');
    await shows(/ — 250\/s \(−\/\+\) — /);
    await page.keyboard.press('Escape');
    await shows(/^stopped at [\d,]+ passes — s saves — Esc closes$/);
    const stopped = Number((await status()).match(/^stopped at ([\d,]+)/)[1].replace(/,/g, ''));
    const [name, bytes] = await downloaded(page, () => page.keyboard.press('s'));
    await shows(/ — saved gyroglyphicon-.*-\d+\.png — /);
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended');
    const line = await page.evaluate(() => window.gyroglyphicon.summaryLine());
    assert.equal(name, savedName(line, stopped));
    assert.ok(bytes.equals(nativePng(line, stopped)), 'the saved bytes differ from gyroglyphicon-render\'s');
    await page.click('#link');
    assert.equal(await page.$eval('#link-text', (field) => field.value), pageUrl + replayHash(line, stopped));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

// The replay tool's PNG file of the line after N passes, its very bytes.
function nativePng(line, passes) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-web-png-'));
  const file = path.join(folder, 'picture.png');
  try {
    execFileSync(given.render, ['--quiet', '--passes', String(passes), '-o', file, '--', ...line.split(' ')]);
    return fs.readFileSync(file);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

// What the page downloads when act() is done, as [name, bytes].
async function downloaded(page, act) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-web-save-'));
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
    await act();
    const done = () => fs.readdirSync(folder).filter((name) => !name.endsWith('.crdownload'));
    for (let i = 0; i < 600 && done().length === 0; ++i) await new Promise((resolve) => setTimeout(resolve, 50));
    const [name] = done();
    assert.ok(name, 'nothing was downloaded');
    return [name, fs.readFileSync(path.join(folder, name))];
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

function savedName(line, passes) { return 'gyroglyphicon-' + line.replace(/ /g, '_') + '-' + passes + '.png'; }

// The replay tool's picture after N passes, as RGB bytes.
function nativePicture(line, passes) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-web-png-'));
  const file = path.join(folder, 'picture.png');
  try {
    execFileSync(given.render, ['--quiet', '--passes', String(passes), '-o', file, '--', ...line.split(' ')]);
    return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], {maxBuffer: 4 << 20});
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

async function canvasPicture(page) {
  const bytes = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  return Buffer.from(bytes, 'base64');
}

function firstDifference(shown, expected) {
  for (let i = 0; i < expected.length; i += 3) {
    if (shown[i] !== expected[i] || shown[i + 1] !== expected[i + 1] || shown[i + 2] !== expected[i + 2]) {
      const pixel = i / 3;
      return `pixel (${pixel % 640}, ${Math.floor(pixel / 640)}): page ${shown.subarray(i, i + 3).toString('hex')}, ` +
             `native ${expected.subarray(i, i + 3).toString('hex')}`;
    }
  }
  return null;
}

const REPLAY_CASES = [
  {line: '3 n 2 2 3 40 7 12 0', passes: 200000},
  {line: '3 y 5 2 2 3 40 7 12 0', passes: 150000},
  {line: '2 y -27 2 2 3 5 5 5 0', passes: 100000},
  {line: '7 n 3 2 6 2 3 9 17 4 60 15', passes: 400000},
  {line: '1 n 2 2 1 2 0', passes: 0},
];

function replayHash(line, passes) {
  return '#' + encodeURIComponent(line) + (passes === undefined ? '' : '&passes=' + passes);
}

async function replayTests(browser) {
  for (const test of REPLAY_CASES) {
    await check(`replay '${test.line}' after ${test.passes} passes`, async () => {
      const page = await openPage(browser, replayHash(test.line, test.passes));
      await waitForState(page, 'still');
      assert.equal(await page.evaluate(() => window.gyroglyphicon.passesDrawn()), test.passes);
      const difference = firstDifference(await canvasPicture(page), nativePicture(test.line, test.passes));
      assert.equal(difference, null);
      await page.keyboard.press('Escape');
      await waitForState(page, 'ended');
      assert.equal(await page.evaluate(() => window.gyroglyphicon.summaryLine()), test.line);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  await check('Save PNG saves the replay tool\'s very file under its name, Link gives its address', async () => {
    const line = '3 y 5 2 2 3 40 7 12 0';
    const page = await openPage(browser, replayHash(line, 150000));
    await waitForState(page, 'still');
    await page.waitForFunction(() => !document.getElementById('save').disabled, {timeout: WAIT_MS});
    const [name, bytes] = await downloaded(page, () => page.click('#save'));
    assert.equal(name, savedName(line, 150000));
    assert.ok(bytes.equals(nativePng(line, 150000)), 'the bytes differ from gyroglyphicon-render\'s');
    const [again, same] = await downloaded(page, () => page.keyboard.press('s'));
    assert.equal(again, savedName(line, 150000), 's in the still picture');
    assert.ok(same.equals(bytes));
    await page.click('#link');
    const link = await page.$eval('#link-text', (field) => field.value);
    assert.equal(link, pageUrl + replayHash(line, 150000));
    await page.close();
  });

  for (const line of ['3 n 2 2 3 40 x 12 0', '3 n 2 2 1 2 16', '3 n 2 2 3 40 7', '']) {
    await check(`a bad line: '${line}'`, async () => {
      const page = await openPage(browser, line === '' ? '#&passes=10' : replayHash(line, 10));
      await waitForState(page, 'refused');
      const messages = await page.evaluate(() => window.gyroglyphicon.messages());
      let native = '';
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-web-bad-'));
      try {
        execFileSync(given.render, ['--quiet', '--passes', '10', '-o', path.join(folder, 'never.png'), '--',
                                    ...line.split(' ').filter((w) => w)],
                     {stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8'});
      } catch (error) {
        native = error.stderr.trim().replace(/^gyroglyphicon-render: /, '');
      } finally {
        fs.rmSync(folder, {recursive: true, force: true});
      }
      assert.notEqual(native, '', 'the replay tool refuses it too');
      if (line === '') {
        assert.match(messages[0], /^line 1, field 1 /);
      } else {
        assert.deepEqual(messages, [native]);
      }
      await page.close();
    });
  }

  await check('a bad pass count', async () => {
    const page = await openPage(browser, replayHash('3 n 2 2 3 40 7 12 0', '1x'));
    await waitForState(page, 'refused');
    assert.match((await page.evaluate(() => window.gyroglyphicon.messages()))[0], /^passes must be a whole number/);
    await page.close();
  });
}

async function fileUrlTests(browser) {
  await check('from disk with the network cut off, nothing asked of any server', async () => {
    assert.ok(pageUrl.startsWith('file://'));
    const page = await browser.newPage();
    const requests = [];
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = request.url();
      if (!url.startsWith('file:') && !url.startsWith('data:') && !url.startsWith('blob:')) {
        requests.push(url);
        request.abort();
      } else {
        request.continue();
      }
    });
    await page.setOfflineMode(true);
    await page.goto(pageUrl + replayHash('3 n 2 2 3 40 7 12 0', 5000));
    await page.waitForFunction(() => window.gyroglyphicon && window.gyroglyphicon.state() === 'still',
                               {timeout: WAIT_MS});
    assert.deepEqual(requests, []);
    const html = fs.readFileSync(given.page, 'latin1');
    assert.doesNotMatch(html, /(src|href)\s*=\s*["']?(https?:)?\/\//i, 'no address outside the file');
    await page.close();
  });
}

(async () => {
  const browser = await launch();
  try {
    if (given.test === 'dialogue') await dialogueTests(browser);
    else if (given.test === 'replay') await replayTests(browser);
    else if (given.test === 'file_url') await fileUrlTests(browser);
    else throw new Error('no such test: ' + given.test);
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
