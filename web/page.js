// The page's side of the program: the text screen and the picture on their
// canvases, the answer field, the keyboard, the buttons, and the same things
// again as text for screen readers. The program calls GyroPage from its
// backends (src/backends/web/web_backends.cpp); nothing here talks to any
// network.
var GyroPage = (function () {
  'use strict';

  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_WIDTH = 8;
  const CELL_HEIGHT = 16;
  const WIDTH = 640;
  const HEIGHT = 480;
  const TEXT_HEIGHT = ROWS * CELL_HEIGHT;
  // The sixteen colours of the text screen and the picture, as #RRGGBB.
  const TEXT_COLOURS = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                        '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  // Key codes as the program reads them: scan code high, character low.
  // Tab is not among them: it moves between the page's controls.
  const NAMED_KEYS = {Enter: 0x1C0D, Backspace: 0x0E08, Escape: 0x011B,
                      ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
                      Home: 0x4700, End: 0x4F00, PageUp: 0x4900, PageDown: 0x5100, Insert: 0x5200, Delete: 0x5300};
  const KEY_ENTER = 0x1C0D;
  const KEY_BACKSPACE = 0x0E08;
  const KEY_ESC = 0x011B;
  // The program keeps this much of a typed line, as a terminal's own line
  // buffer would; the answer field holds no more.
  const LONGEST_TYPED_LINE = 4096;
  // No dialogue needs more than a few hundred characters: a longer paste is
  // a mistake, and is cut here rather than typed for minutes.
  const LONGEST_PASTE = 65536;
  // Pasted characters handed over per turn of the browser: the program
  // answers them in about a millisecond, and a click waits for no more.
  const PASTE_SLICE = 512;
  // The live log keeps the newest of what it said.
  const LOG_ENTRIES = 40;
  const PAGE_PADDING = 8;
  const GAP = 12;

  const element = (id) => document.getElementById(id);
  const text = {canvas: null, context: null, cells: new Uint8Array(2 * COLUMNS * ROWS), row: 0, column: 0,
                drawn: null, cursorDrawn: null, backing: 0, renderPending: false, mirrored: ''};
  const picture = {canvas: null, context: null, image: null, words: null};
  let state = 'loading';
  let output = '';
  let summaryLine = '';
  let messages = [];
  let replayLine = '';
  // The line of the picture being drawn, from the program once it draws.
  let pictureLine = '';
  // The tempo and its keys while drawing, what s did in the still picture,
  // and the still picture as the replay tool writes it, with its file name.
  let tempoWords = '';
  let savedWords = '';
  let stillPicture = null;
  let saveWanted = false;
  let pictureShown = false;
  // The count as the picture last showed it, and once the picture stands
  // still (or the address gave it), the exact count of the picture.
  let passesSoFar = null;
  let passesDrawn = null;
  let passesExact = false;
  let countShownAt = -Infinity;
  // When the drawing began and when its passes were all drawn, in ms.
  let drawingStarted = null;
  let drawingTook = null;
  // How often the picture was presented, and the longest the program kept
  // the browser waiting for its turn: for the benchmark.
  let presents = 0;
  let lastTurn = null;
  let longestTurnGap = 0;
  // Waits of the still picture for a key: each is a look that found no Esc.
  let stillWaits = 0;

  // Keys typed or pasted, in order, until the program takes them; each key
  // costs the same however many wait.
  const keys = {
    items: [],
    head: 0,
    get length() { return this.items.length - this.head; },
    push(code) { this.items.push(code); },
    shift() {
      const code = this.items[this.head++];
      if (this.head === this.items.length) {
        this.items = [];
        this.head = 0;
      } else if (this.head >= 4096 && 2 * this.head >= this.items.length) {
        this.items = this.items.slice(this.head);
        this.head = 0;
      }
      return code;
    },
  };
  let keyWaiter = null;
  let waitingForKey = false;
  // The line being typed, as the program holds it once it has taken every
  // key given: the answer field shows it and edits are sent as keys.
  let typed = '';
  let composing = false;
  // What the live log said last, so that a prompt asked again says so.
  const told = {prompt: '', answered: true};
  // Pasted text still to be typed, and where typing it stands.
  const pasting = {text: '', at: 0, scheduled: false, channel: null};

  // ---- The text screen --------------------------------------------------

  // The browser's monospace font, as large as fits a cell, in device pixels.
  function fitFont(context, scale) {
    let size = Math.floor(CELL_HEIGHT * scale);
    for (; size > 6; --size) {
      context.font = size + 'px monospace';
      if (context.measureText('M').width <= CELL_WIDTH * scale + 0.01) break;
    }
    return size;
  }

  // A cell's edges in the canvas's own pixels: whole pixels, so that a cell
  // drawn again covers all of what it showed before.
  function cellBox(row, column) {
    const b = text.backing;
    const x = Math.round(column * CELL_WIDTH * b);
    const y = Math.round(row * CELL_HEIGHT * b);
    return {x: x, y: y, width: Math.round((column + 1) * CELL_WIDTH * b) - x,
            height: Math.round((row + 1) * CELL_HEIGHT * b) - y};
  }

  function drawCell(row, column) {
    const i = 2 * (row * COLUMNS + column);
    const ctx = text.context;
    const box = cellBox(row, column);
    const b = text.backing;
    ctx.fillStyle = '#000000';
    ctx.fillRect(box.x, box.y, box.width, box.height);
    const code = text.cells[i];
    const colour = TEXT_COLOURS[text.cells[i + 1] & 15];
    if (code > 32 && code !== 127) {
      ctx.fillStyle = colour;
      ctx.fillText(String.fromCharCode(code), box.x + box.width / 2, box.y + (CELL_HEIGHT - 4) * b);
    }
    if (row === text.row && column === text.column) {
      ctx.fillStyle = colour === '#000000' ? '#aaaaaa' : colour;
      ctx.fillRect(box.x, box.y + Math.round((CELL_HEIGHT - 3) * b), box.width, Math.max(1, Math.round(2 * b)));
    }
  }

  // Only the cells that changed, and the cursor's old and new cells.
  function redrawText() {
    const drawn = text.drawn;
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < COLUMNS; ++column) {
        const i = 2 * (row * COLUMNS + column);
        if (drawn && drawn[i] === text.cells[i] && drawn[i + 1] === text.cells[i + 1]) continue;
        drawCell(row, column);
      }
    }
    const old = text.cursorDrawn;
    if (old && (old[0] !== text.row || old[1] !== text.column) && old[0] < ROWS && old[1] < COLUMNS) {
      drawCell(old[0], old[1]);
    }
    if (text.row < ROWS && text.column < COLUMNS) drawCell(text.row, text.column);
    text.drawn = text.cells.slice();
    text.cursorDrawn = [text.row, text.column];
  }

  // The canvas holds as many pixels as it covers on the screen, so that its
  // letters are sharp at any size.
  function setTextBacking(scale) {
    const backing = Math.max(1, Math.round(scale * (window.devicePixelRatio || 1) * 100) / 100);
    if (backing === text.backing) return;
    text.backing = backing;
    text.canvas.width = Math.round(WIDTH * backing);
    text.canvas.height = Math.round(TEXT_HEIGHT * backing);
    text.context.textAlign = 'center';
    fitFont(text.context, backing);
    text.drawn = null;
    text.cursorDrawn = null;
    redrawText();
  }

  function screenRow(row) {
    let chars = '';
    for (let column = 0; column < COLUMNS; ++column) chars += String.fromCharCode(text.cells[2 * (row * COLUMNS + column)]);
    return chars;
  }

  // The text screen as text, for screen readers: its rows without their
  // trailing blanks, and no blank rows at its end.
  function mirrorText() {
    const rows = [];
    for (let row = 0; row < ROWS; ++row) rows.push(screenRow(row).replace(/[\0-\x1f]/g, ' ').trimEnd());
    while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
    const shown = rows.join('\n');
    if (shown !== text.mirrored) {
      text.mirrored = shown;
      element('screen-text').textContent = shown;
    }
  }

  // Drawn once a frame however often the program writes: a paste's every
  // character is written, but only the frames are seen.
  function renderText() {
    text.renderPending = false;
    redrawText();
    mirrorText();
  }

  function scheduleTextRender() {
    if (text.renderPending) return;
    text.renderPending = true;
    requestAnimationFrame(() => { if (text.renderPending) renderText(); });
  }

  // ---- Layout -----------------------------------------------------------

  function showView(name) {
    const hadFocus = document.activeElement;
    text.canvas.hidden = name !== 'text';
    element('screen-text').hidden = name !== 'text';
    picture.canvas.hidden = name !== 'picture';
    fitToWindow();
    // Focus never stays on what is hidden: it goes to what took its place.
    if (hadFocus === text.canvas && name === 'picture') picture.canvas.focus({preventScroll: true});
    if (hadFocus === picture.canvas && name === 'text') text.canvas.focus({preventScroll: true});
  }

  // The shown screen as large as the viewport allows beside the controls or
  // above them, whichever gives it more room: whole scales where it fits at
  // least once, so that every pixel stays sharp; below that, what fits.
  function fitToWindow() {
    const layout = element('layout');
    const panel = element('panel');
    const showingText = picture.canvas.hidden;
    const height = showingText ? TEXT_HEIGHT : HEIGHT;
    const viewWidth = document.documentElement.clientWidth;
    const viewHeight = window.innerHeight;
    const edge = 2 * PAGE_PADDING;
    layout.classList.remove('side');
    const stacked = Math.min((viewWidth - edge) / WIDTH, (viewHeight - edge - GAP - panel.offsetHeight) / height);
    layout.classList.add('side');
    const beside = Math.min((viewWidth - edge - GAP - panel.offsetWidth) / WIDTH, (viewHeight - edge) / height);
    let side = beside > stacked;
    let room = Math.max(stacked, beside);
    // Too low for either (a landscape phone with its keyboard up): the
    // screen fits the width and the page scrolls down to the controls.
    if (room < 0.3) {
      side = false;
      room = (viewWidth - edge) / WIDTH;
    }
    layout.classList.toggle('side', side);
    const scale = room >= 1 ? Math.floor(room) : Math.max(0.1, room);
    const whole = scale === Math.floor(scale);
    text.canvas.style.width = picture.canvas.style.width = WIDTH * scale + 'px';
    text.canvas.style.height = TEXT_HEIGHT * scale + 'px';
    picture.canvas.style.height = HEIGHT * scale + 'px';
    picture.canvas.style.imageRendering = whole ? 'pixelated' : 'auto';
    setTextBacking(scale);
  }

  // ---- Keys -------------------------------------------------------------

  // What the program's own line editing makes of a key, kept here too.
  function followTypedLine(code) {
    if (code === KEY_ENTER) {
      typed = '';
      told.answered = true;
    } else if (code === KEY_BACKSPACE || code === 0x7F) {
      typed = typed.slice(0, -1);
    } else if (code >= 0x20 && code <= 0xFF && typed.length < LONGEST_TYPED_LINE) {
      typed += String.fromCharCode(code);
    }
  }

  function deliverKey(code) {
    followTypedLine(code);
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake();
    }
    keys.push(code);
  }

  function syncAnswerField() {
    const field = element('answer');
    if (!composing && field.value !== typed) field.value = typed;
  }

  function keyCode(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return null;
    if (event.key in NAMED_KEYS) return NAMED_KEYS[event.key];
    if (event.key.length === 1) {
      const c = event.key.charCodeAt(0);
      return c >= 32 && c <= 255 ? c : null;
    }
    return null;
  }

  // The places where typing is the program's: the screens, and the page
  // itself when nothing has the focus. A button keeps Enter and Space; the
  // link's field its own keys (select, copy); the answer field sends what
  // it holds through its input events.
  function typesForProgram(target) {
    return target === text.canvas || target === picture.canvas || target === document.body ||
           target === document.documentElement || target === null;
  }

  function onKeyDown(event) {
    // Esc is the program's wherever the focus is.
    if (event.key === 'Escape' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      deliverKey(KEY_ESC);
      return;
    }
    if (event.target === element('answer')) {
      onAnswerKey(event);
      return;
    }
    if (!typesForProgram(event.target)) return;
    const code = keyCode(event);
    if (code === null) return;
    event.preventDefault();
    deliverKey(code);
    syncAnswerField();
  }

  // Enter in the answer field is the dialogue's Enter; what is typed there
  // comes through its input events, from a keyboard or a touch screen's.
  function onAnswerKey(event) {
    if (event.key !== 'Enter' || event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return;
    event.preventDefault();
    sendAnswerEdits();
    deliverKey(KEY_ENTER);
    syncAnswerField();
  }

  // The field's new text against the line the program holds: the common
  // start stays, the rest is erased and typed again. Any edit (a letter,
  // a word the keyboard corrected, a cut) becomes the keys that make it.
  function sendAnswerEdits() {
    const now = element('answer').value;
    let same = 0;
    const shorter = Math.min(now.length, typed.length);
    while (same < shorter && now.charCodeAt(same) === typed.charCodeAt(same)) ++same;
    const erased = typed.length - same;
    for (let i = 0; i < erased; ++i) deliverKey(KEY_BACKSPACE);
    for (let i = same; i < now.length; ++i) {
      const c = now.charCodeAt(i);
      if (c >= 32 && c <= 255) deliverKey(c);
    }
    syncAnswerField();
  }

  // ---- Paste ------------------------------------------------------------

  function pasteLeft() { return pasting.text.length - pasting.at; }

  // A pasted text is typed, its line ends as Enter, a slice per turn of the
  // browser: the page answers clicks and draws while a long paste goes in.
  function onPaste(event) {
    if (event.target === element('link-text')) return;
    const data = event.clipboardData || window.clipboardData;
    if (!data) return;
    event.preventDefault();
    const whole = data.getData('text');
    // A line end written CR LF counts once: twice the cap covers any text.
    let pasted = whole.slice(0, 2 * LONGEST_PASTE).replace(/\r\n?/g, '\n');
    if (pasted.length > LONGEST_PASTE) {
      pasted = pasted.slice(0, LONGEST_PASTE);
      notice('The paste was too long: only its first 65,536 characters (64 KiB) are typed.');
    }
    pasting.text = pasting.text.slice(pasting.at) + pasted;
    pasting.at = 0;
    schedulePasteSlice();
  }

  function schedulePasteSlice() {
    if (pasting.scheduled || pasteLeft() === 0) return;
    pasting.scheduled = true;
    pasting.channel.port2.postMessage(0);
  }

  function typePasteSlice() {
    pasting.scheduled = false;
    // Answers are for the dialogue: once it is over, the rest is dropped.
    if (state !== 'dialogue' && state !== 'loading') {
      pasting.text = '';
      pasting.at = 0;
      return;
    }
    const end = Math.min(pasting.text.length, pasting.at + PASTE_SLICE);
    for (; pasting.at < end; ++pasting.at) {
      const c = pasting.text.charCodeAt(pasting.at);
      if (c === 10) deliverKey(KEY_ENTER);
      else if (c >= 32 && c <= 255) deliverKey(c);
    }
    syncAnswerField();
    if (pasteLeft() > 0) {
      schedulePasteSlice();
    } else {
      pasting.text = '';
      pasting.at = 0;
    }
  }

  // ---- What is said -----------------------------------------------------

  // One entry in the live log, which screen readers read out as it comes.
  function say(words) {
    const log = element('spoken');
    const entry = document.createElement('p');
    entry.textContent = words;
    log.appendChild(entry);
    while (log.childElementCount > LOG_ENTRIES) log.firstElementChild.remove();
  }

  // A note of the page's own (a paste cut short, a line copied), read out
  // by its own live region.
  function notice(words) {
    element('notice').textContent = words;
  }

  // The program has taken every key and waits for the next: what stands
  // before the cursor is the question it asks. Said once per answer given,
  // "asked again" when the answer brought the same question back.
  function programWaits() {
    if (state !== 'dialogue' || typed !== '' || pasteLeft() > 0 || !told.answered) return;
    if (text.renderPending) renderText();
    const prompt = screenRow(text.row).slice(0, text.column).replace(/\0/g, ' ').trim();
    if (prompt === '') return;
    const again = prompt === told.prompt;
    told.prompt = prompt;
    told.answered = false;
    element('prompt-text').textContent = prompt;
    element('asked-again').hidden = !again;
    say(again ? 'Asked again: ' + prompt : prompt);
  }

  function formatCount(count) { return Math.round(count).toLocaleString('en-US'); }

  function knownLine() { return summaryLine || pictureLine || replayLine; }

  function countWords() {
    const count = passesDrawn !== null ? passesDrawn : passesSoFar;
    if (count === null) return '';
    return formatCount(count) + (count === 1 ? ' pass' : ' passes');
  }

  // The picture's text alternative and the visible line beside it: the
  // line and the pass count, as far as they are known.
  function describePicture() {
    const line = knownLine();
    const count = countWords();
    const drawing = state === 'drawing';
    let words = line ? 'Picture of the line ' + line : 'Picture';
    if (count) words += drawing ? ', being drawn: ' + count + ' so far' : ', ' + count;
    else if (drawing) words += ', being drawn';
    picture.canvas.setAttribute('aria-label', words);
    const status = element('status');
    let shown = '';
    const tempo = tempoWords ? ', ' + tempoWords : '';
    const saved = savedWords ? ' ' + savedWords.charAt(0).toUpperCase() + savedWords.slice(1) + '.' : '';
    if (state === 'drawing') shown = (count ? 'Drawing: ' + count + ' so far' : 'Drawing') + tempo + '.';
    else if (state === 'still') shown = (count ? 'Stopped at ' + count + '.' : 'Stopped.') + saved;
    else if (state === 'ended' && summaryLine) shown = 'Summary line: ' + summaryLine;
    if (status.textContent !== shown) status.textContent = shown;
  }

  const ESC_HINTS = {
    loading: 'Esc stops the drawing once it runs.',
    dialogue: 'Esc stops the drawing once it runs.',
    drawing: 'Esc, or a tap on the picture, stops the drawing.',
    still: 'S saves the picture; Esc again ends it and writes the summary line.',
  };

  function updateControls() {
    const escButton = element('esc');
    const escLive = state === 'drawing' || state === 'still';
    element('esc-hint').textContent = ESC_HINTS[state] || 'The run has ended.';
    setEnabled(escButton, escLive);
    setEnabled(element('slower'), state === 'drawing');
    setEnabled(element('faster'), state === 'drawing');
    setEnabled(element('copy'), summaryLine !== '');
    setEnabled(element('link'), currentLink() !== '');
    setEnabled(element('save'), pictureShown);
    const asking = state === 'dialogue' || state === 'loading';
    const form = element('answer-form');
    if (form.hidden === asking) {
      const hadFocus = document.activeElement === element('answer');
      form.hidden = !asking;
      element('answer').disabled = !asking;
      if (hadFocus && !asking) focusScreen();
    }
    describePicture();
  }

  // A control that goes out of use while it has the focus hands it on.
  function setEnabled(control, enabled) {
    if (control.disabled === !enabled) return;
    const hadFocus = document.activeElement === control;
    control.disabled = !enabled;
    if (hadFocus && !enabled) {
      const copy = element('copy');
      if (!copy.disabled) copy.focus();
      else focusScreen();
    }
  }

  function focusScreen() {
    (picture.canvas.hidden ? text.canvas : picture.canvas).focus({preventScroll: true});
  }

  // ---- Buttons ----------------------------------------------------------

  // The clipboard's own call where the page may use it; otherwise (some
  // browsers refuse it to a file opened from disk) the old way.
  function copyText(value, what) {
    const done = () => notice(what + ' copied.');
    const byCommand = () => {
      const before = document.activeElement;
      const field = document.createElement('textarea');
      field.value = value;
      field.setAttribute('aria-hidden', 'true');
      field.className = 'visually-hidden';
      document.body.appendChild(field);
      field.select();
      const copied = document.execCommand('copy');
      field.remove();
      if (before && before.focus) before.focus({preventScroll: true});
      if (copied) done();
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(value).then(done, byCommand);
    } else {
      byCommand();
    }
  }

  function download(file) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([file.bytes], {type: 'image/png'}));
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // The replay tool's very file, named as the program names it: the still
  // picture's, or while drawing the picture as the program's next look finds
  // it.
  function savePicture() {
    if (stillPicture) download(stillPicture);
    else saveWanted = true;
  }

  function currentLink() {
    const line = knownLine();
    if (!line) return '';
    const base = window.location.href.replace(/#.*$/, '');
    const passes = passesDrawn !== null ? '&passes=' + passesDrawn : '';
    return base + '#' + encodeURIComponent(line) + passes;
  }

  function showLink() {
    const link = currentLink();
    const field = element('link-text');
    field.value = link;
    field.hidden = link === '';
    if (link) {
      field.select();
      copyText(link, 'Link');
    }
  }

  // ---- Start ------------------------------------------------------------

  // The address: "#LINE" or "#LINE&passes=N", the line URL-encoded.
  function readRequest() {
    const hash = window.location.hash.replace(/^#/, '');
    if (hash === '') return ['', ''];
    let line = hash;
    let passes = '';
    const at = hash.lastIndexOf('&passes=');
    if (at >= 0) {
      line = hash.slice(0, at);
      passes = hash.slice(at + '&passes='.length);
    }
    try {
      return [decodeURIComponent(line), decodeURIComponent(passes)];
    } catch (e) {
      return [line, passes];
    }
  }

  function setUp() {
    text.canvas = element('text');
    text.context = text.canvas.getContext('2d');
    picture.canvas = element('picture');
    picture.context = picture.canvas.getContext('2d');
    picture.image = picture.context.createImageData(WIDTH, HEIGHT);
    picture.words = new Uint32Array(picture.image.data.buffer);
    for (let i = 0; i < text.cells.length; i += 2) {
      text.cells[i] = 32;
      text.cells[i + 1] = 7;
    }
    pasting.channel = new MessageChannel();
    pasting.channel.port1.onmessage = typePasteSlice;
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('paste', onPaste);
    window.addEventListener('resize', fitToWindow);
    window.addEventListener('orientationchange', fitToWindow);
    if (window.ResizeObserver) new ResizeObserver(() => fitToWindow()).observe(element('panel'));
    // Another line in the address is another picture: the program starts again.
    window.addEventListener('hashchange', () => window.location.reload());
    const field = element('answer');
    field.addEventListener('input', sendAnswerEdits);
    field.addEventListener('compositionstart', () => { composing = true; });
    field.addEventListener('compositionend', () => {
      composing = false;
      sendAnswerEdits();
    });
    element('answer-form').addEventListener('submit', (event) => {
      // Only a keyboard that submits without an Enter key comes here.
      event.preventDefault();
      sendAnswerEdits();
      deliverKey(KEY_ENTER);
      syncAnswerField();
    });
    // A tap on the text screen brings up the touch screen's keyboard.
    text.canvas.addEventListener('click', (event) => {
      if (event.pointerType === 'touch' && !element('answer').disabled) field.focus();
    });
    // A long press on a touch screen opens the browser's menu and may give
    // no click: it stops the drawing as a tap does, once whichever comes.
    // A mouse's right button keeps its menu.
    let touchPress = false;
    let pressGaveEsc = false;
    picture.canvas.addEventListener('pointerdown', (event) => {
      touchPress = event.pointerType === 'touch';
      pressGaveEsc = false;
    });
    picture.canvas.addEventListener('contextmenu', (event) => {
      if (!touchPress) return;
      event.preventDefault();
      if (!pressGaveEsc) deliverKey(KEY_ESC);
      pressGaveEsc = true;
    });
    picture.canvas.addEventListener('click', () => {
      if (!pressGaveEsc) deliverKey(KEY_ESC);
      pressGaveEsc = false;
    });
    element('esc').addEventListener('click', () => deliverKey(KEY_ESC));
    // The tempo's keys, as typed: the key poll sees them go by.
    element('slower').addEventListener('click', () => deliverKey(0x2D));
    element('faster').addEventListener('click', () => deliverKey(0x2B));
    element('copy').addEventListener('click', () => copyText(summaryLine, 'Line'));
    element('save').addEventListener('click', savePicture);
    element('link').addEventListener('click', showLink);
    const [line] = readRequest();
    replayLine = line;
    showView('text');
    renderText();
    updateControls();
    text.canvas.focus({preventScroll: true});
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }

  // What the page's tests may read; nothing here changes the program.
  window.gyroglyphicon = Object.freeze({
    state: () => state,
    waitingForKey: () => waitingForKey && keys.length === 0,
    passesDrawn: () => passesDrawn,
    drawingMilliseconds: () => drawingTook,
    presents: () => presents,
    longestTurnGapMilliseconds: () => longestTurnGap,
    output: () => output,
    summaryLine: () => summaryLine,
    messages: () => messages.slice(),
    pasteLeft: pasteLeft,
    stillWaits: () => stillWaits,
    textScreen: () => {
      const rows = [];
      const colours = [];
      for (let row = 0; row < ROWS; ++row) {
        let hues = '';
        for (let column = 0; column < COLUMNS; ++column) hues += (text.cells[2 * (row * COLUMNS + column) + 1] & 15).toString(16);
        rows.push(screenRow(row));
        colours.push(hues);
      }
      return {rows: rows, colours: colours, cursor: [text.row, text.column]};
    },
  });

  function setState(name) {
    if (name === state) return;
    if (name === 'drawing') drawingStarted = performance.now();
    state = name;
    document.body.dataset.state = name;
    if (name !== 'dialogue') {
      typed = '';
      syncAnswerField();
    }
    updateControls();
    if (name === 'drawing') say('Drawing the picture. Esc, the Esc button or a tap on the picture stops it.');
    if (name === 'still') say('Stopped' + (countWords() ? ' at ' + countWords() : '') + '. Esc again ends it and writes its summary line.');
    if (name === 'ended' && summaryLine) say('Summary line: ' + summaryLine);
  }

  return {
    request: readRequest,
    openPicture: () => {
      pictureShown = true;
      if (state === 'dialogue') setState('drawing');
      showView('picture');
      updateControls();
    },
    closePicture: () => showView('text'),
    present: (pixels, palette) => {
      presents += 1;
      const lookUp = new Uint32Array(16);
      for (let c = 0; c < 16; ++c) {
        const rgb = HEAPU32[(palette >> 2) + c];
        // ImageData's bytes are R, G, B, A: little-endian words read ABGR.
        lookUp[c] = 0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
      }
      const source = HEAPU8.subarray(pixels, pixels + WIDTH * HEIGHT);
      const words = picture.words;
      for (let i = 0; i < words.length; ++i) words[i] = lookUp[source[i]];
      picture.context.putImageData(picture.image, 0, 0);
    },
    // The tempo beside the count (0: unpaced), written as the window's title
    // writes it (models/tempo.cpp), and once stopped what s did.
    showTempo: (passesPerSecond, note) => {
      const rate = passesPerSecond % 1e6 === 0 ? formatCount(passesPerSecond / 1e6) + ' M/s'
                 : passesPerSecond % 1e3 === 0 ? formatCount(passesPerSecond / 1e3) + ' k/s'
                 : formatCount(passesPerSecond) + '/s';
      const tempo = (passesPerSecond === 0 ? 'unpaced' : rate) + ' (\u2212/+)';
      if (tempo === tempoWords && note === savedWords) return;
      tempoWords = tempo;
      savedWords = note;
      describePicture();
    },
    takeSaveRequest: () => {
      const wanted = saveWanted;
      saveWanted = false;
      return wanted ? 1 : 0;
    },
    // A picture's file, made here from its colour numbers and palette:
    // downloaded at once when asked for, and kept for Save PNG when it is
    // the still picture's.
    offerPicture: (name, pixels, palette, now, still) => {
      const colours = new Uint32Array(16);
      for (let c = 0; c < 16; ++c) colours[c] = HEAPU32[(palette >> 2) + c];
      const file = {name: name, bytes: GyroPng.indexedPng(HEAPU8.subarray(pixels, pixels + WIDTH * HEIGHT), colours)};
      if (still) stillPicture = file;
      updateControls();
      if (now) download(file);
    },
    setPictureLine: (line) => {
      pictureLine = line;
      updateControls();
    },
    // The count the picture shows, about once a frame; the words follow it
    // a few times a second, which is as fast as anyone reads them.
    showPassCount: (passes, stopped) => {
      if (passes === 0 && !stopped) return;
      passesSoFar = passes;
      if (stopped && !passesExact) passesDrawn = passes;
      if (stopped && state === 'drawing') setState('still');
      const now = performance.now();
      if (stopped || now - countShownAt >= 250) {
        countShownAt = now;
        describePicture();
      }
    },
    showText: (cells, row, column) => {
      text.cells.set(HEAPU8.subarray(cells, cells + 2 * COLUMNS * ROWS));
      text.row = row;
      text.column = column;
      scheduleTextRender();
    },
    takeKey: () => (keys.length > 0 ? keys.shift() : -1),
    // The next key, or -1 after timeout_ms (negative: no limit).
    waitKey: (timeoutMs) => {
      if (keys.length > 0) return Promise.resolve(keys.shift());
      waitingForKey = true;
      programWaits();
      return new Promise((resolve) => {
        let timer = null;
        keyWaiter = () => {
          if (timer !== null) clearTimeout(timer);
          // The key is queued just after this wakes: take it then.
          Promise.resolve().then(() => {
            waitingForKey = false;
            resolve(keys.length > 0 ? keys.shift() : -1);
          });
        };
        if (timeoutMs >= 0) {
          timer = setTimeout(() => {
            keyWaiter = null;
            waitingForKey = false;
            resolve(-1);
          }, timeoutMs);
        }
      });
    },
    // Until a key comes or timeout_ms pass: the still picture's sleep.
    waitEvent: (timeoutMs) => {
      if (state === 'still') stillWaits += 1;
      if (keys.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        const timer = setTimeout(() => {
          keyWaiter = null;
          resolve();
        }, Math.max(0, timeoutMs));
        keyWaiter = () => {
          clearTimeout(timer);
          Promise.resolve().then(resolve);
        };
      });
    },
    // One turn of the browser's event loop, without the delay that a chain
    // of zero timeouts gets: a message to ourselves.
    giveTurn: (() => {
      const channel = new MessageChannel();
      const waiting = [];
      channel.port1.onmessage = () => {
        const wake = waiting.shift();
        if (wake) wake();
      };
      return () => new Promise((resolve) => {
        const now = performance.now();
        if (lastTurn !== null && state === 'drawing') longestTurnGap = Math.max(longestTurnGap, now - lastTurn);
        lastTurn = now;
        waiting.push(resolve);
        channel.port2.postMessage(0);
      });
    })(),
    writeOutput: (written) => {
      output += written;
      const lines = output.split('\n').filter((l) => l !== '');
      summaryLine = lines.length > 0 ? lines[lines.length - 1] : '';
      updateControls();
    },
    writeError: (written) => {
      const line = written.replace(/\n$/, '');
      messages.push(line);
      element('message').textContent = line;
    },
    clockSeconds: () => {
      const fixed = window.gyroglyphiconTestClock;
      if (typeof fixed === 'number') return fixed;
      return Math.floor(Date.now() / 1000);
    },
    setState: setState,
    setPassesDrawn: (passes) => {
      drawingTook = performance.now() - drawingStarted;
      passesDrawn = passes;
      passesSoFar = passes;
      passesExact = true;
      updateControls();
    },
  };
})();
