#!/usr/bin/env node
// Exploring, in Debian's Chromium: the page's gallery of random pictures
// (the same lines and thumbnails as the replay tool makes for the seed, More
// for the next twelve, each opened by Enter or a tap), the replay view's
// neighbours (each field a step down and up, worked out here from the rules,
// each opened by a click), and the replay tool's gallery opened from disk,
// where a click on a thumbnail draws that picture as the tool draws it.
//
//   node explore_test.js gallery|neighbours|gallery_index --page FILE.html --browser CHROMIUM
//        --native web_native_run --render gyroglyphicon-render
'use strict';
const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {pathToFileURL} = require('node:url');
const {AxePuppeteer} = require('@axe-core/puppeteer');
const {WAIT_MS, DESKTOP, given, check, openPage, waitForState, runGroups} = require('./common.js');

const PHONE = {width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true};

function tool(args) {
  return execFileSync(given.render, args, {encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe']});
}

function randomLines(count, seed) {
  return tool(['--random', String(count), '--seed', String(seed)]).trim().split('\n');
}

function scratch(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'gyro-explore-' + name + '-'));
}

// A PNG's pixels as RGB bytes.
function pngPixels(file) {
  return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], {maxBuffer: 4 << 20});
}

// The replay tool's picture of the line after so many passes.
function nativePicture(line, passes) {
  const folder = scratch('png');
  try {
    const file = path.join(folder, 'picture.png');
    tool(['--quiet', '--passes', String(passes), '-o', file, '--', ...line.split(' ')]);
    return pngPixels(file);
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}

// A canvas's own pixels as RGB bytes.
async function canvasPixels(page, selector) {
  const bytes = await page.$eval(selector, (canvas) => {
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  });
  return Buffer.from(bytes, 'base64');
}

function assertSamePixels(shown, expected, what) {
  assert.equal(shown.length, expected.length, what + ': the size');
  const at = shown.findIndex((byte, i) => byte !== expected[i]);
  assert.equal(at, -1, what + ': first different pixel ' + Math.floor(at / 3));
}

function link(line, passes) {
  return '#' + encodeURIComponent(line) + '&passes=' + passes;
}

async function assertNoAxeViolations(page, stage) {
  const result = await new AxePuppeteer(page).withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']).analyze();
  const found = result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(found, [], `${stage}: axe`);
}

async function waitForStrip(page, strip, count) {
  await page.waitForFunction((s, n) => window.gyroglyphiconExplore[s]().length >= n &&
                             !window.gyroglyphiconExplore.busy(), {timeout: WAIT_MS, polling: 50}, strip, count);
  return page.evaluate((s) => window.gyroglyphiconExplore[s](), strip);
}

// After a link in the page's own address is followed, the page starts again.
async function waitForReplay(page, hash) {
  await page.waitForFunction((h) => window.location.hash === h && window.gyroglyphicon &&
                             window.gyroglyphicon.state() === 'still', {timeout: WAIT_MS, polling: 50}, hash);
}

// Tab pressed until the focus is on what `wanted` (run in the page with
// `argument`) accepts, at most `most` times; whether it got there.
async function tabTo(page, most, wanted, argument) {
  for (let i = 0; i < most; ++i) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(wanted, argument)) return true;
  }
  return false;
}

// ---- The page's gallery ----------------------------------------------

const SEED = 31;
const PASSES = 30000;

async function galleryTests(browser) {
  await check(`#gallery&seed=${SEED}: the tool's twelve lines and thumbnails, each linked, More the next twelve`,
              async () => {
    const page = await openPage(browser, `#gallery&seed=${SEED}&passes=${PASSES}`);
    const shown = await waitForStrip(page, 'gallery', 12);
    const lines = randomLines(24, SEED);
    assert.deepEqual(shown.map((p) => p.line), lines.slice(0, 12));
    assert.deepEqual(shown.map((p) => p.href), lines.slice(0, 12).map((l) => link(l, PASSES)));
    assert.equal(await page.$$eval('#gallery-pictures a', (links) => links.length), 12);

    const folder = scratch('thumbnails');
    try {
      tool(['--quiet', '--random', '12', '--seed', String(SEED), '--passes', String(PASSES), '--gallery', folder]);
      for (const k of [1, 6, 12]) {
        assertSamePixels(await canvasPixels(page, `#gallery-pictures li:nth-child(${k}) canvas`),
                         pngPixels(path.join(folder, `picture-${k}.png`)), `thumbnail ${k}`);
      }
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
    await assertNoAxeViolations(page, 'the gallery');

    await page.click('#more');
    const more = await waitForStrip(page, 'gallery', 24);
    assert.deepEqual(more.slice(12).map((p) => p.line), lines.slice(12, 24));
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('href')), link(lines[12], PASSES),
                 'the keyboard goes on at the first new picture');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  await check('Tab to a thumbnail and Enter: the replay view of its line, drawn as the tool draws it', async () => {
    const page = await openPage(browser, `#gallery&seed=${SEED}&passes=${PASSES}`);
    const shown = await waitForStrip(page, 'gallery', 12);
    const third = shown[2];
    assert.ok(await tabTo(page, 3, (h) => document.activeElement.getAttribute('href') === h, third.href),
              'Tab three times');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('href')), third.href);
    await page.keyboard.press('Enter');
    await waitForReplay(page, third.href);
    assertSamePixels(await canvasPixels(page, '#picture'), nativePicture(third.line, PASSES), 'the picture');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  await check('a tap on a thumbnail on a phone opens it', async () => {
    const page = await openPage(browser, `#gallery&seed=${SEED}&passes=${PASSES}`, undefined, PHONE);
    const shown = await waitForStrip(page, 'gallery', 12);
    await page.tap('#gallery-pictures li:nth-child(5) a');
    await waitForReplay(page, shown[4].href);
    await page.close();
  });

  await check('#gallery alone: a seed is drawn and put in the address, its lines the tool\'s for it', async () => {
    const page = await openPage(browser, '#gallery&passes=1000');
    await page.waitForFunction(() => window.gyroglyphiconExplore.seed() !== null, {timeout: WAIT_MS});
    const seed = await page.evaluate(() => window.gyroglyphiconExplore.seed());
    assert.equal(await page.evaluate(() => window.location.hash), `#gallery&seed=${seed}&passes=1000`);
    const shown = await waitForStrip(page, 'gallery', 12);
    assert.deepEqual(shown.map((p) => p.line), randomLines(12, seed));
    await page.close();
  });

  await check('a seed that is not one is refused', async () => {
    const page = await openPage(browser, '#gallery&seed=12x');
    await waitForState(page, 'refused');
    assert.deepEqual(await page.evaluate(() => window.gyroglyphicon.messages()),
                     ['the gallery\'s seed must be a whole number from 0 to 4294967295']);
    await page.close();
  });
}

// ---- The replay view's neighbours ------------------------------------

// The rule, written from the manual page: each field of the line in order
// (the mode letter is none), one step down and then one up; the arm count
// cuts the radius list or extends it by its last divisor; left out is what
// the tool refuses: a divisor of 0, an arm count outside 1 to 40, a
// background outside 0 to 15, a number outside 16 bits.
function expectedNeighbours(line) {
  const words = line.split(' ');
  const armsAt = words[1] === 'y' || words[1] === 'Y' ? 5 : 4;
  const arms = Number(words[armsAt]);
  const name = (p) => {
    if (p === 0) return 'detail';
    if (p === 2 && armsAt === 5) return 'offset';
    if (p === armsAt - 2) return 'xnum';
    if (p === armsAt - 1) return 'ynum';
    if (p === armsAt) return 'num_arms';
    if (p <= armsAt + arms) return 'rad_num' + (p - armsAt - 1);
    return 'bkcolor';
  };
  const found = [];
  for (let p = 0; p < words.length; ++p) {
    if (p === 1) continue;
    const field = name(p);
    for (const value of [Number(words[p]) - 1, Number(words[p]) + 1]) {
      const divisor = field === 'xnum' || field === 'ynum' || field.startsWith('rad_num');
      if (value < -32768 || value > 32767 || (divisor && value === 0)) continue;
      if (field === 'num_arms' && (value < 1 || value > 40)) continue;
      if (field === 'bkcolor' && (value < 0 || value > 15)) continue;
      let changed = words.slice();
      changed[p] = String(value);
      if (field === 'num_arms') {
        const radii = words.slice(armsAt + 1, armsAt + 1 + arms);
        while (radii.length < value) radii.push(radii[radii.length - 1]);
        changed = [...changed.slice(0, armsAt + 1), ...radii.slice(0, value), words[words.length - 1]];
      }
      found.push({caption: field + '=' + value, line: changed.join(' ')});
    }
  }
  return found;
}

const NEIGHBOURS_LINE = '2 y -1 1 2 2 1 9 15';
const NEIGHBOURS_PASSES = 120000;

async function neighbourTests(browser) {
  await check(`the neighbours of '${NEIGHBOURS_LINE}', and the picture, its count and its line as they were`,
              async () => {
    const page = await openPage(browser, link(NEIGHBOURS_LINE, NEIGHBOURS_PASSES));
    const expected = expectedNeighbours(NEIGHBOURS_LINE);
    const shown = await waitForStrip(page, 'neighbours', expected.length);
    assert.deepEqual(shown.map((n) => ({caption: n.caption, line: n.line})), expected);
    assert.deepEqual(shown.map((n) => n.href), expected.map((n) => link(n.line, NEIGHBOURS_PASSES)));
    assert.equal(await page.evaluate(() => window.gyroglyphicon.state()), 'still');
    assertSamePixels(await canvasPixels(page, '#picture'), nativePicture(NEIGHBOURS_LINE, NEIGHBOURS_PASSES),
                     'the picture after its neighbours were drawn');
    assert.equal(await page.evaluate(() => window.gyroglyphicon.passesDrawn()), NEIGHBOURS_PASSES);
    await assertNoAxeViolations(page, 'the replay view with its neighbours');
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended');
    assert.equal(await page.evaluate(() => window.gyroglyphicon.summaryLine()), NEIGHBOURS_LINE);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  await check('a click on a neighbour, and Enter on one: that line with the view\'s passes, as the tool draws it',
              async () => {
    const page = await openPage(browser, link(NEIGHBOURS_LINE, NEIGHBOURS_PASSES));
    const shown = await waitForStrip(page, 'neighbours', 1);
    const clicked = shown.find((n) => n.caption === 'rad_num1=10');
    await page.click(`#neighbours a[href="${clicked.href}"]`);
    await waitForReplay(page, clicked.href);
    assertSamePixels(await canvasPixels(page, '#picture'), nativePicture(clicked.line, NEIGHBOURS_PASSES),
                     'the neighbour clicked');

    const again = await waitForStrip(page, 'neighbours', 1);
    assert.ok(await tabTo(page, 12, () => document.activeElement.closest('#neighbours') !== null),
              'Tab reaches the neighbours');
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('href')), again[0].href,
                 'the first neighbour first');
    await page.keyboard.press('Enter');
    await waitForReplay(page, again[0].href);
    await page.close();
  });
}

// ---- The replay tool's gallery, from disk -----------------------------

async function galleryIndexTests(browser) {
  await check('the tool\'s gallery from disk: a click on each of three thumbnails draws its picture', async () => {
    const folder = scratch('gallery');
    try {
      const passes = 40000;
      const lines = tool(['--quiet', '--random', '6', '--seed', '12', '--passes', String(passes), '--gallery',
                          folder]).trim().split('\n');
      // The page under test, whichever the tool found.
      fs.copyFileSync(given.page, path.join(folder, 'gyroglyphicon.html'));
      const page = await browser.newPage();
      await page.setViewport(DESKTOP);
      const elsewhere = [];
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (!request.url().startsWith('file:') && !request.url().startsWith('data:')) {
          elsewhere.push(request.url());
          request.abort();
        } else {
          request.continue();
        }
      });
      await page.setOfflineMode(true);
      const index = pathToFileURL(path.join(folder, 'index.html')).href;
      await page.goto(index);
      await assertNoAxeViolations(page, 'the index');
      for (const k of [1, 4, 6]) {
        await page.click(`li:nth-child(${k}) a`);
        await waitForReplay(page, link(lines[k - 1], passes));
        assert.ok(page.url().startsWith(pathToFileURL(path.join(folder, 'gyroglyphicon.html')).href));
        assertSamePixels(await canvasPixels(page, '#picture'), nativePicture(lines[k - 1], passes), `picture ${k}`);
        await page.goto(index);
      }
      assert.deepEqual(elsewhere, [], 'nothing asked of any server');
      await page.close();
    } finally {
      fs.rmSync(folder, {recursive: true, force: true});
    }
  });
}

runGroups({gallery: galleryTests, neighbours: neighbourTests, gallery_index: galleryIndexTests});
