#!/usr/bin/env node
// The page in Debian's Chromium, headless: the dialogue cell by cell against
// the native program, Esc twice and the summary line, the replay address
// pixel by pixel against the replay tool's PNG, a bad line's message, a
// hostile address and a huge paste, and the page working from disk with the
// network cut off.
//
//   node page_test.js dialogue|replay|file_url|paste|address --page FILE.html --browser CHROMIUM
//        --native web_native_run --render gyroglyphicon-render
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
  WAIT_MS, given, pageUrl, check, openPage, waitForState, waitForKeyWait, waitForHeldPicture, typeKeys, paste,
  nativeRun, runGroups,
} = require('./common.js');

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
      await waitForHeldPicture(page);
      assert.equal(await page.evaluate(() => window.gyroglyphicon.state()), 'still', 'held after one Esc');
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
  await stoppedPictureTest(browser);
  await tempoAndSavingTest(browser);
}

async function tempoAndSavingTest(browser) {
  await check('the tempo beside the count and its keys; s and Save PNG give the replay tool\'s file', async () => {
    const page = await openPage(browser, '', CLOCK);
    await typeKeys(page, FULL_ANSWERS);
    await waitForState(page, 'drawing');
    const shows = (pattern) => page.waitForFunction(
        (source) => new RegExp(source).test(document.getElementById('status').textContent),
        {timeout: WAIT_MS, polling: 20}, pattern.source);
    await shows(/^Drawing: [\d,]+ passes so far, unpaced \(−\/\+\)\.$/);
    await page.keyboard.type('-');
    await shows(/, 64 M\/s \(−\/\+\)\.$/);
    for (let i = 0; i < 9; ++i) await page.keyboard.type('-');
    await shows(/, 250\/s \(−\/\+\)\.$/);
    const line = nativeRun(CLOCK, FULL_ANSWERS).output.trimEnd();
    // Save PNG while drawing: the picture as the next look finds it.
    const [during, duringBytes] = await downloaded(page, () => page.click('#save'));
    const drawnThen = Number(during.match(/-(\d+)\.png$/)[1]);
    assert.equal(during, savedName(line, drawnThen));
    assert.ok(duringBytes.equals(nativePng(line, drawnThen)), 'while drawing: not gyroglyphicon-render\'s bytes');
    await page.keyboard.press('Escape');
    await waitForHeldPicture(page);
    const stopped = await page.evaluate(() => window.gyroglyphicon.passesDrawn());
    // Keys on a button are the button's: s goes to the picture.
    await page.focus('#picture');
    const [name, bytes] = await downloaded(page, () => page.keyboard.press('s'));
    assert.equal(name, savedName(line, stopped));
    assert.ok(bytes.equals(nativePng(line, stopped)), 'the saved bytes differ from gyroglyphicon-render\'s');
    await shows(/^Stopped at [\d,]+ passes\. Saved gyroglyphicon-.*\.png\.$/);
    const [again, same] = await downloaded(page, () => page.click('#save'));
    assert.equal(again, name, 'Save PNG gives the same file as s');
    assert.ok(same.equals(bytes));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

async function stoppedPictureTest(browser) {
  await check('the picture stopped by Esc: its Link names its pass count, and the replay tool draws it alike', async () => {
    const page = await openPage(browser, '', CLOCK);
    await typeKeys(page, FULL_ANSWERS);
    await waitForState(page, 'drawing');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Drawing: '),
                               {timeout: WAIT_MS, polling: 20});
    await page.keyboard.press('Escape');
    await waitForHeldPicture(page);
    const passes = await page.evaluate(() => window.gyroglyphicon.passesDrawn());
    const line = nativeRun(CLOCK, FULL_ANSWERS).output.trimEnd();
    await page.click('#link');
    assert.equal(await page.$eval('#link-text', (field) => field.value), pageUrl + replayHash(line, passes));
    assert.equal(firstDifference(await canvasPicture(page), nativePicture(line, passes)), null);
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
    // Keys on a button are the button's: s goes to the picture.
    await page.focus('#picture');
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
    assert.ok(html.length < 300000, `the page is ${html.length} bytes: it must stay under 300 kB`);
    await page.close();
  });
}

// The text screen after a paste of `pasted`, against the native program
// typed the first `typed` characters of it (what the page keeps).
async function pasteAndCompare(page, clock, pasted, typed) {
  await paste(page, pasted);
  await page.waitForFunction(() => window.gyroglyphicon.pasteLeft() === 0 && window.gyroglyphicon.waitingForKey(),
                             {timeout: WAIT_MS, polling: 50});
  const shown = await page.evaluate(() => window.gyroglyphicon.textScreen());
  assertSameScreen(shown, nativeRun(clock, typed).screen);
}

async function pasteTests(browser) {
  await check('a paste of 1 MB is cut at 64 KiB, said on the page, and a click is answered while it goes in', async () => {
    const page = await openPage(browser, '', CLOCK);
    await waitForKeyWait(page);
    // Every line a Detail of 0, asked again: the dialogue never ends.
    const pasted = '0\n'.repeat(512 * 1024);
    await page.evaluate(() => {
      window.pasteLeftAtClicks = [];
      // A page without slices has typed it all by the time any click is seen.
      const left = () => (typeof window.gyroglyphicon.pasteLeft === 'function' ? window.gyroglyphicon.pasteLeft() : 0);
      document.addEventListener('click', () => window.pasteLeftAtClicks.push(left()));
    });
    await paste(page, pasted);
    await page.click('#text');
    const atClick = await page.evaluate(() => window.pasteLeftAtClicks);
    assert.equal(atClick.length, 1, 'the click handler ran');
    assert.ok(atClick[0] > 0, `the click was answered before the paste was in (${atClick[0]} characters left)`);
    await page.waitForFunction(() => window.gyroglyphicon.pasteLeft() === 0 && window.gyroglyphicon.waitingForKey(),
                               {timeout: WAIT_MS, polling: 50});
    assert.match(await page.$eval('#notice', (n) => n.textContent), /first 65,536 characters \(64 KiB\)/);
    const shown = await page.evaluate(() => window.gyroglyphicon.textScreen());
    assertSameScreen(shown, nativeRun(CLOCK, pasted.slice(0, 65536)).screen);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  await check('one long pasted line: cut at 64 KiB, the line kept as the program keeps a typed one', async () => {
    const page = await openPage(browser, '', CLOCK + 1);
    await waitForKeyWait(page);
    await pasteAndCompare(page, CLOCK + 1, '7'.repeat(400000) + '\n', '7'.repeat(65536));
    await page.close();
  });

  await check('a paste into the answer field is typed with its line ends', async () => {
    const page = await openPage(browser, '', CLOCK + 2);
    await waitForKeyWait(page);
    await page.focus('#answer');
    await pasteAndCompare(page, CLOCK + 2, '3\r\nn\r\n\n\n12\n', '3\nn\n\n\n12\n');
    assert.equal(await page.$eval('#answer', (field) => field.value), '', 'the field is empty after the last Enter');
    await page.close();
  });
}

// Each refused with the one-line message of a bad line, and nothing drawn.
const HOSTILE_ADDRESSES = [
  {hash: '#' + encodeURIComponent('3 n 2 2 3 40 7 12 0') + '%00junk',
   message: "line 1, field 9 (bkcolor): a control character: '0\\x00junk'"},
  {hash: '#' + encodeURIComponent('3 n 2 2 3 40 7 12 0') + '&passes=100%00000',
   message: "passes must be a whole number from 0 to 1000000000000: '100\\x00000'"},
  {hash: '#3%09n%202%202%203%2040%207%2012%200',
   message: "line 1, field 1 (detail): a control character: '3\\x09n'"},
  {hash: '#' + encodeURIComponent('3 n 2 2 3 40 7') + '%0A' + encodeURIComponent(' 12 0'),
   message: "line 1, field 7 (rad_num of arm 1): a control character: '7\\x0a'"},
  {hash: '#' + encodeURIComponent('3 n 2 2 3 40 7 12 0') + '%7F',
   message: "line 1, field 9 (bkcolor): a control character: '0\\x7f'"},
  {hash: '#' + encodeURIComponent('3 n 2 2 3 40 7 12') + '%C2%85' + encodeURIComponent(' 0'),
   message: "line 1, field 8 (rad_num of arm 2): a control character: '12\\xc2\\x85'"},
  // An earlier field that is wrong anyway is the one named, as in any line.
  {hash: '#' + encodeURIComponent('3 x 2 2 3 40 7 12 0') + '%00',
   message: "line 1, field 2 (ch): not one of Y, y, N, n: 'x'"},
];

async function addressTests(browser) {
  for (const test of HOSTILE_ADDRESSES) {
    await check(`a control character in the address: ${test.hash}`, async () => {
      const page = await openPage(browser, test.hash);
      await page.waitForFunction(() => ['refused', 'drawing', 'still'].includes(window.gyroglyphicon.state()),
                                 {timeout: WAIT_MS, polling: 20});
      assert.equal(await page.evaluate(() => window.gyroglyphicon.state()), 'refused');
      assert.deepEqual(await page.evaluate(() => window.gyroglyphicon.messages()), [test.message]);
      assert.equal(await page.$eval('#picture', (canvas) => canvas.hidden), true, 'nothing drawn');
      await page.close();
    });
  }

  await check('a line longer than any buffer is read whole, not cut into a good one', async () => {
    const line = '3 n 2 2 1 2 0' + ' '.repeat(9000) + 'junk';
    const page = await openPage(browser, '#' + encodeURIComponent(line) + '&passes=10');
    await page.waitForFunction(() => ['refused', 'drawing', 'still'].includes(window.gyroglyphicon.state()),
                               {timeout: WAIT_MS, polling: 20});
    assert.equal(await page.evaluate(() => window.gyroglyphicon.state()), 'refused');
    assert.deepEqual(await page.evaluate(() => window.gyroglyphicon.messages()),
                     ['line 1, field 5 (num_arms): 1 arm needs 7 fields, the line has 8']);
    await page.close();
  });
}

runGroups({dialogue: dialogueTests, replay: replayTests, file_url: fileUrlTests, paste: pasteTests,
           address: addressTests});
