#!/usr/bin/env node
// The page for every person who opens it, in Debian's Chromium, headless:
// axe's WCAG 2.1 A and AA rules at every stage of a run, on a desktop and on
// a touch phone; a phone run in portrait and landscape at 390 x 844 and
// 320 x 568; a keyboard-only run; a screen reader's run through the
// accessibility tree; 200 % zoom with reduced motion. Each run answers the
// questions, stops the drawing, holds and ends it, and gets the native
// program's summary line.
//
//   node access_test.js axe|phone|keyboard|screen_reader --page FILE.html --browser CHROMIUM
//        --native web_native_run --render gyroglyphicon-render
//
// With GYRO_WEB_SHOTS set to a folder, the phone run leaves a screenshot of
// each stage there.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {AxePuppeteer} = require('@axe-core/puppeteer');
const {
  WAIT_MS, pageUrl, check, openPage, waitForState, waitForKeyWait, waitForHeldPicture, nativeRun, runGroups,
} = require('./common.js');

const CLOCK = 41000;
// The answers one by one, and the question each one answers, as the
// dialogue asks them.
const ANSWERS = ['3', 'n', '', '', '3', '3', '40', '2', '0'];
const PROMPTS = ['Detail (>1)', 'Angle offset (Y/N)', 'Xorigin (maxx/n)', 'Yorigin (maxy/n)',
                 'Maximum number of arms (<40)', 'Minimum number of arms', 'Minimum radius (maxx/n e.g. n=40, 80, 120)',
                 'Maximum radius (maxx/n e.g. n=2, 3, 4)', 'Background Color (Black is 0)'];
const KEYS = ANSWERS.map((answer) => answer + '\n').join('');

const DESKTOP = {width: 1400, height: 1100};
const PHONE = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3};
const SMALL_PHONE = {width: 320, height: 568, isMobile: true, hasTouch: true, deviceScaleFactor: 2};
const landscape = (viewport) => ({...viewport, width: viewport.height, height: viewport.width, isLandscape: true});

const SHOTS = process.env.GYRO_WEB_SHOTS || '';

async function shoot(page, name) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, {recursive: true});
  await page.screenshot({path: path.join(SHOTS, name + '.png')});
}

function nativeLine(clock) {
  return nativeRun(clock, KEYS).output.trimEnd();
}

// ---- What every stage must hold --------------------------------------

// A phone's browser zooms out to show a page wider than the screen, which
// widens the viewport too: both are held to the screen's width.
async function assertNoSidewaysScroll(page, stage) {
  const screen = page.viewport().width;
  const widths = await page.evaluate(() => ({scroll: document.documentElement.scrollWidth, view: window.innerWidth}));
  assert.ok(widths.scroll <= screen && widths.view <= screen,
            `${stage}: the page is ${widths.scroll} px wide, its viewport ${widths.view} px, on a ${screen} px screen`);
}

// Every control that can be used now: at least 44 x 44 CSS px.
async function assertLargeControls(page, stage) {
  const small = await page.evaluate(() => [...document.querySelectorAll('button, input')]
      .filter((control) => !control.disabled && control.offsetParent !== null)
      .map((control) => ({id: control.id, box: control.getBoundingClientRect().toJSON()}))
      .filter((control) => control.box.width < 44 || control.box.height < 44));
  assert.deepEqual(small, [], `${stage}: controls under 44 x 44`);
}

function inside(box, view) {
  return box.left >= -0.5 && box.top >= -0.5 && box.right <= view.width + 0.5 && box.bottom <= view.height + 0.5;
}

// The question the dialogue waits on: in the answer field's label and on
// the text screen's cursor row, both inside the viewport.
async function assertPromptInView(page, expected, stage) {
  const seen = await page.evaluate(() => {
    const canvas = document.getElementById('text').getBoundingClientRect();
    const screen = window.gyroglyphicon.textScreen();
    const [row, column] = screen.cursor;
    const scale = canvas.width / 640;
    return {
      label: document.getElementById('prompt-text').textContent,
      labelBox: document.getElementById('prompt-text').getBoundingClientRect().toJSON(),
      fieldBox: document.getElementById('answer').getBoundingClientRect().toJSON(),
      onScreen: screen.rows[row].slice(0, column).trim(),
      screenBox: {left: canvas.left, top: canvas.top + row * 16 * scale, right: canvas.left + column * 8 * scale,
                  bottom: canvas.top + (row + 1) * 16 * scale},
      view: {width: window.innerWidth, height: window.innerHeight},
    };
  });
  assert.equal(seen.label, expected, `${stage}: the field's label`);
  assert.equal(seen.onScreen, expected, `${stage}: the text screen's cursor row`);
  for (const name of ['labelBox', 'fieldBox', 'screenBox']) {
    assert.ok(inside(seen[name], seen.view), `${stage}: ${name} ${JSON.stringify(seen[name])} outside the viewport ` +
              JSON.stringify(seen.view));
  }
}

async function assertPictureInView(page, stage) {
  const seen = await page.evaluate(() => ({
    box: document.getElementById('picture').getBoundingClientRect().toJSON(),
    view: {width: window.innerWidth, height: window.innerHeight},
  }));
  assert.ok(inside(seen.box, seen.view), `${stage}: the picture ${JSON.stringify(seen.box)} outside ` +
            JSON.stringify(seen.view));
}

async function assertNoAxeViolations(page, stage) {
  const result = await new AxePuppeteer(page).withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']).analyze();
  const found = result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(found, [], `${stage}: axe`);
}

// ---- Typing as a touch screen's keyboard does ------------------------

// Its letters come as text put in (no key events), its Enter as a key.
async function touchType(page, answer) {
  for (const c of answer) await page.keyboard.sendCharacter(c);
  await page.keyboard.press('Enter');
}

// ---- axe -------------------------------------------------------------

async function axeTests(browser) {
  for (const [name, viewport] of [['1400 x 1100', DESKTOP], ['a 390 x 844 touch phone', PHONE]]) {
    await check(`axe finds nothing at any stage, ${name}`, async () => {
      const page = await openPage(browser, '', CLOCK, viewport);
      await waitForKeyWait(page);
      await assertNoAxeViolations(page, 'at the start');
      if (viewport.hasTouch) await page.tap('#answer');
      else await page.focus('#answer');
      for (const answer of ANSWERS.slice(0, 2)) await touchType(page, answer);
      await waitForKeyWait(page);
      await assertNoAxeViolations(page, 'during the dialogue');
      for (const answer of ANSWERS.slice(2)) await touchType(page, answer);
      await waitForState(page, 'drawing');
      await assertNoAxeViolations(page, 'while drawing');
      await page.keyboard.press('Escape');
      await waitForHeldPicture(page);
      await assertNoAxeViolations(page, 'in the still picture');
      await page.keyboard.press('Escape');
      await waitForState(page, 'ended');
      await assertNoAxeViolations(page, 'at the summary line');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
}

// ---- The phone -------------------------------------------------------

async function phoneRun(browser, viewport, name) {
  const shot = `phone-${viewport.width}x${viewport.height}`;
  const page = await openPage(browser, '', CLOCK, viewport);
  await waitForKeyWait(page);
  await page.tap('#answer');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'answer', 'the tap gives the field the focus');
  for (const [index, answer] of ANSWERS.entries()) {
    await waitForKeyWait(page);
    const stage = `${name}, question ${index + 1}`;
    await assertPromptInView(page, PROMPTS[index], stage);
    await assertNoSidewaysScroll(page, stage);
    await assertLargeControls(page, stage);
    await shoot(page, `${shot}-${String(index + 1).padStart(2, '0')}-question`);
    await touchType(page, answer);
  }
  await waitForState(page, 'drawing');
  await assertPictureInView(page, `${name}, drawing`);
  await assertNoSidewaysScroll(page, `${name}, drawing`);
  await assertLargeControls(page, `${name}, drawing`);
  await shoot(page, `${shot}-10-drawing`);
  await page.tap('#esc');
  await waitForHeldPicture(page);
  await assertPictureInView(page, `${name}, still picture`);
  await assertNoSidewaysScroll(page, `${name}, still picture`);
  await shoot(page, `${shot}-11-still`);
  await page.tap('#esc');
  await waitForState(page, 'ended');
  const line = nativeLine(CLOCK);
  assert.equal(await page.evaluate(() => window.gyroglyphicon.summaryLine()), line);
  assert.equal(await page.$eval('#status', (status) => status.textContent), 'Summary line: ' + line,
               'the line readable beside the text screen');
  await assertNoSidewaysScroll(page, `${name}, summary line`);
  await assertLargeControls(page, `${name}, summary line`);
  await shoot(page, `${shot}-12-summary-line`);
  assert.deepEqual(page.errors, []);
  await page.close();
}

async function phoneTests(browser) {
  for (const viewport of [PHONE, SMALL_PHONE]) {
    for (const turned of [false, true]) {
      const shown = turned ? landscape(viewport) : viewport;
      const name = `${shown.width} x ${shown.height} ${turned ? 'landscape' : 'portrait'}`;
      await check(`a phone, ${name}: tap the field, answer, Esc button twice, the line`, async () => {
        await phoneRun(browser, shown, name);
      });
    }
  }

  await check('turning the phone while it draws re-fits the picture at once', async () => {
    const page = await openPage(browser, '', CLOCK, PHONE);
    await waitForKeyWait(page);
    await page.tap('#answer');
    for (const answer of ANSWERS) await touchType(page, answer);
    await waitForState(page, 'drawing');
    for (const viewport of [landscape(PHONE), PHONE, landscape(SMALL_PHONE)]) {
      await page.setViewport(viewport);
      await page.waitForFunction(() => {
        const box = document.getElementById('picture').getBoundingClientRect();
        return box.right <= window.innerWidth && box.bottom <= window.innerHeight && box.left >= 0;
      }, {timeout: WAIT_MS, polling: 20});
      await assertNoSidewaysScroll(page, `turned to ${viewport.width} x ${viewport.height}`);
      assert.equal(await page.evaluate(() => window.gyroglyphicon.state()), 'drawing', 'still drawing');
    }
    await page.close();
  });

  await check('a long press on the picture stops the drawing once, whether the browser gives a menu, a click or both', async () => {
    const page = await openPage(browser, '', CLOCK, PHONE);
    await waitForKeyWait(page);
    await page.tap('#answer');
    for (const answer of ANSWERS) await touchType(page, answer);
    await waitForState(page, 'drawing');
    const box = await (await page.$('#picture')).boundingBox();
    await page.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
    // What a phone's browser sends when the press is held; headless
    // Chromium then sends the click as well.
    const menuKept = await page.evaluate(() => document.getElementById('picture').dispatchEvent(
        new MouseEvent('contextmenu', {bubbles: true, cancelable: true})));
    assert.equal(menuKept, false, 'the long press opens no menu');
    await page.touchscreen.touchEnd();
    await waitForHeldPicture(page);
    assert.equal(await page.evaluate(() => window.gyroglyphicon.state()), 'still', 'one Esc, not two');
    await page.tap('#picture');
    await waitForState(page, 'ended');
    await page.close();
  });

  await check('a tap on the picture stops the drawing, a second ends it', async () => {
    const page = await openPage(browser, '', CLOCK, PHONE);
    await waitForKeyWait(page);
    await page.tap('#answer');
    for (const answer of ANSWERS) await touchType(page, answer);
    await waitForState(page, 'drawing');
    await page.tap('#picture');
    await waitForHeldPicture(page);
    await page.tap('#picture');
    await waitForState(page, 'ended');
    assert.equal(await page.evaluate(() => window.gyroglyphicon.summaryLine()), nativeLine(CLOCK));
    await page.close();
  });

  await check('200 % zoom and reduced motion: the whole run, nothing sideways, every control in reach', async () => {
    // A 1400 x 1100 window at 200 %: half as many CSS pixels, each two.
    const page = await openPage(browser, '', CLOCK, {width: 700, height: 550, deviceScaleFactor: 2},
                                [{name: 'prefers-reduced-motion', value: 'reduce'}]);
    await waitForKeyWait(page);
    await assertPromptInView(page, PROMPTS[0], 'at 200 %');
    await page.focus('#answer');
    for (const answer of ANSWERS) await touchType(page, answer);
    await waitForState(page, 'drawing');
    // Reduced motion: the figure builds up slowly, not at once.
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('1 k/s'),
                               {timeout: WAIT_MS});
    await assertPictureInView(page, 'drawing at 200 %');
    await assertNoSidewaysScroll(page, 'drawing at 200 %');
    await page.keyboard.press('Escape');
    await waitForHeldPicture(page);
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended');
    assert.equal(await page.evaluate(() => window.gyroglyphicon.summaryLine()), nativeLine(CLOCK));
    await assertNoSidewaysScroll(page, 'the summary line at 200 %');
    await assertLargeControls(page, 'the summary line at 200 %');
    await page.close();
  });
}

// ---- The keyboard alone ----------------------------------------------

// Tab (or Shift-Tab) pressed `count` times: the focused element's id each
// time ('' when the focus left the page), and whether its focus ring shows.
async function tabThrough(page, count, backwards) {
  const seen = [];
  for (let i = 0; i < count; ++i) {
    if (backwards) await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    if (backwards) await page.keyboard.up('Shift');
    seen.push(await page.evaluate(() => {
      const focused = document.activeElement;
      if (!focused || focused === document.body) return {id: '', ring: false};
      const style = getComputedStyle(focused);
      return {id: focused.id, ring: focused.matches(':focus-visible') && style.outlineStyle !== 'none' &&
                                    parseFloat(style.outlineWidth) >= 2};
    }));
  }
  return seen;
}

function assertOrder(seen, expected, stage) {
  assert.deepEqual(seen.map((s) => s.id), expected, `${stage}: the Tab order`);
  for (const s of seen) if (s.id) assert.ok(s.ring, `${stage}: the focus ring on ${s.id}`);
}

async function keyboardTests(browser) {
  await check('the keyboard alone: Tab order, answers typed, Esc wherever the focus is, the line copied', async () => {
    const page = await openPage(browser, '', CLOCK, DESKTOP);
    const origin = new URL(pageUrl).origin === 'null' ? 'file://' : new URL(pageUrl).origin;
    await page.browserContext().overridePermissions(origin, ['clipboard-read', 'clipboard-write',
                                                             'clipboard-sanitized-write']);
    await waitForKeyWait(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'text', 'the text screen has the focus first');
    // In the dialogue only the text screen and its field are in use.
    assertOrder(await tabThrough(page, 1), ['answer'], 'the dialogue');
    assertOrder(await tabThrough(page, 1, true), ['text'], 'the dialogue, backwards');
    await tabThrough(page, 1);
    // Typing on the text screen and in its field are the same.
    await page.keyboard.type('3');
    await page.keyboard.press('Enter');
    await tabThrough(page, 1, true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'text');
    await page.keyboard.type('n');
    await page.keyboard.press('Enter');
    await tabThrough(page, 1);
    for (const answer of ANSWERS.slice(2)) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
    }
    await waitForState(page, 'drawing');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'picture', 'the focus goes with the screen');
    assertOrder(await tabThrough(page, 5), ['esc', 'slower', 'faster', 'save', 'link'], 'drawing');
    assertOrder(await tabThrough(page, 3, true), ['save', 'faster', 'slower'], 'drawing, backwards');
    // The tempo's button: unpaced goes to the fastest level.
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('status').textContent.includes('64 M/s'),
                               {timeout: 20000});
    assertOrder(await tabThrough(page, 2, true), ['esc', 'picture'], 'drawing, backwards to the screen');
    await tabThrough(page, 1);
    // Enter on the Esc button stops the drawing; Esc itself, pressed on the
    // Link button, ends it.
    await page.keyboard.press('Enter');
    await waitForHeldPicture(page);
    await tabThrough(page, 2);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'link');
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended');
    const line = nativeLine(CLOCK);
    assert.equal(await page.evaluate(() => window.gyroglyphicon.summaryLine()), line);
    assertOrder(await tabThrough(page, 1, true), ['save'], 'the summary line');
    assertOrder(await tabThrough(page, 1, true), ['copy'], 'the summary line');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('notice').textContent === 'Line copied.',
                               {timeout: WAIT_MS, polling: 20});
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), line, 'the clipboard holds the line');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  await check('Esc in the answer field or on a button: nothing in the dialogue, no key lost to the field', async () => {
    const page = await openPage(browser, '', CLOCK, DESKTOP);
    await waitForKeyWait(page);
    await page.focus('#answer');
    await page.keyboard.type('3');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
    await waitForKeyWait(page);
    const shown = await page.evaluate(() => window.gyroglyphicon.textScreen());
    assert.deepEqual(shown, nativeRun(CLOCK, '3\n').screen);
    await page.close();
  });
}

// ---- A screen reader -------------------------------------------------

// Every name in the accessibility tree, in document order, with its role.
async function accessibleTexts(page) {
  const tree = await page.accessibility.snapshot({interestingOnly: false});
  const found = [];
  const walk = (node) => {
    found.push({role: node.role, name: node.name || ''});
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  return found;
}

// Whether one text of the tree holds all these, in this order.
async function screenAsText(page, pieces) {
  const texts = await accessibleTexts(page);
  return texts.some((t) => {
    let at = 0;
    for (const piece of pieces) {
      at = t.name.indexOf(piece, at);
      if (at < 0) return false;
      at += piece.length;
    }
    return t.role === 'StaticText';
  });
}

async function lastSaid(page) {
  return page.$eval('#spoken', (log) => (log.lastElementChild ? log.lastElementChild.textContent : ''));
}

async function assertInTree(page, role, name, stage) {
  const texts = await accessibleTexts(page);
  assert.ok(texts.some((t) => t.role === role && t.name === name),
            `${stage}: no ${role} '${name}' in the accessibility tree:\n` +
            texts.filter((t) => t.name).map((t) => `  ${t.role}: ${t.name}`).join('\n'));
}

async function screenReaderTests(browser) {
  await check('a screen reader: each question, a rejected answer asked again, the picture named, the line', async () => {
    const page = await openPage(browser, '', CLOCK, DESKTOP);
    await waitForKeyWait(page);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
    assert.equal(await page.title(), 'GYROGLYPHICON');
    await assertInTree(page, 'main', '', 'landmarks');
    await assertInTree(page, 'region', 'Controls', 'landmarks');
    await assertInTree(page, 'heading', 'GYROGLYPHICON', 'the page');
    for (const name of ['Esc', 'Copy line', 'Save PNG', 'Link']) await assertInTree(page, 'button', name, 'the buttons');
    await assertInTree(page, 'log', 'What the program says', 'the live log');
    assert.equal(await page.$eval('#spoken', (log) => log.getAttribute('role')), 'log');

    // The text screen's rows are in the tree as text too.
    assert.ok(await screenAsText(page, ['*'.repeat(80), 'GYROGLYPHICON', PROMPTS[0]]), 'the banner as text');
    await page.focus('#answer');
    // A Detail of 0 is refused: the question comes again, and is said so.
    await assertInTree(page, 'StaticText', PROMPTS[0], 'the first question');
    await assertInTree(page, 'textbox', PROMPTS[0], 'the field named by its question');
    await page.keyboard.type('0');
    await page.keyboard.press('Enter');
    await waitForKeyWait(page);
    assert.equal(await lastSaid(page), 'Asked again: ' + PROMPTS[0]);
    await assertInTree(page, 'StaticText', 'Asked again: ' + PROMPTS[0], 'the rejected answer');
    for (const [index, answer] of ANSWERS.entries()) {
      await page.keyboard.type(answer);
      await page.keyboard.press('Enter');
      if (index + 1 === ANSWERS.length) break;
      await waitForKeyWait(page);
      assert.equal(await lastSaid(page), PROMPTS[index + 1], `said after answer ${index + 1}`);
      await assertInTree(page, 'StaticText', PROMPTS[index + 1], `question ${index + 2}`);
      await assertInTree(page, 'textbox', PROMPTS[index + 1], `the field at question ${index + 2}`);
      if (index + 2 === PROMPTS.length) {
        assert.ok(await screenAsText(page, ['0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15', PROMPTS[8]]),
                  'the colour chart as text');
      }
    }

    await waitForState(page, 'drawing');
    const line = nativeLine(CLOCK);
    await page.waitForFunction((l) => /^Picture of the line .*, being drawn: [\d,]+ passes so far$/.test(
        document.getElementById('picture').getAttribute('aria-label')) &&
        document.getElementById('picture').getAttribute('aria-label').startsWith('Picture of the line ' + l + ','),
    {timeout: WAIT_MS, polling: 20}, line);
    await page.keyboard.press('Escape');
    await waitForHeldPicture(page);
    const held = await page.evaluate(() => window.gyroglyphicon.passesDrawn());
    const count = held.toLocaleString('en-US');
    await assertInTree(page, 'image', `Picture of the line ${line}, ${count} passes`, 'the still picture');
    await assertInTree(page, 'StaticText', `Stopped at ${count} passes. Esc again ends it and writes its summary line.`,
                       'the still picture');
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended');
    assert.equal(await lastSaid(page), 'Summary line: ' + line);
    await assertInTree(page, 'StaticText', 'Summary line: ' + line, 'the summary line');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

runGroups({axe: axeTests, phone: phoneTests, keyboard: keyboardTests, screen_reader: screenReaderTests});
