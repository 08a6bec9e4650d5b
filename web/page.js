// The page's side of the program: the text screen and the picture on their
// canvases, the keyboard, and the buttons. The program calls GyroPage from
// its backends (src/backends/web/web_backends.cpp); nothing here talks to any
// network.
var GyroPage = (function () {
  'use strict';

  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_WIDTH = 8;
  const CELL_HEIGHT = 16;
  const WIDTH = 640;
  const HEIGHT = 480;
  // The sixteen colours of the text screen and the picture, as #RRGGBB.
  const TEXT_COLOURS = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                        '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  // Key codes as the program reads them: scan code high, character low.
  const NAMED_KEYS = {Enter: 0x1C0D, Backspace: 0x0E08, Tab: 0x0F09, Escape: 0x011B,
                      ArrowUp: 0x4800, ArrowDown: 0x5000, ArrowLeft: 0x4B00, ArrowRight: 0x4D00,
                      Home: 0x4700, End: 0x4F00, PageUp: 0x4900, PageDown: 0x5100, Insert: 0x5200, Delete: 0x5300};
  const KEY_ENTER = 0x1C0D;

  const element = (id) => document.getElementById(id);
  const text = {canvas: null, context: null, cells: new Uint8Array(2 * COLUMNS * ROWS), row: 0, column: 0,
                drawn: null, cursorDrawn: null};
  const picture = {canvas: null, context: null, image: null, words: null};
  const keys = [];
  let keyWaiter = null;
  let waitingForKey = false;
  let state = 'loading';
  let passesDrawn = null;
  let output = '';
  let summaryLine = '';
  let messages = [];
  let replayLine = '';
  let pictureShown = false;
  // The still picture as the replay tool writes it, and its file name.
  let stillPicture = null;
  let statusText = '';
  // When the drawing began and when its passes were all drawn, in ms.
  let drawingStarted = null;
  let drawingTook = null;
  // How often the picture was presented, and the longest the program kept
  // the browser waiting for its turn: for the benchmark.
  let presents = 0;
  let lastTurn = null;
  let longestTurnGap = 0;

  function byteAt(pointer) { return HEAPU8[pointer]; }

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

  // The browser's monospace font, as large as fits a cell of 8 x 16.
  function fitFont(context) {
    let size = 16;
    for (; size > 6; --size) {
      context.font = size + 'px monospace';
      const m = context.measureText('M');
      if (m.width <= CELL_WIDTH + 0.01) break;
    }
    return size;
  }

  function drawCell(row, column) {
    const i = 2 * (row * COLUMNS + column);
    const ctx = text.context;
    const x = column * CELL_WIDTH;
    const y = row * CELL_HEIGHT;
    ctx.fillStyle = '#000000';
    ctx.fillRect(x, y, CELL_WIDTH, CELL_HEIGHT);
    const code = text.cells[i];
    const colour = TEXT_COLOURS[text.cells[i + 1] & 15];
    if (code > 32 && code !== 127) {
      ctx.fillStyle = colour;
      ctx.fillText(String.fromCharCode(code), x + CELL_WIDTH / 2, y + CELL_HEIGHT - 4);
    }
    if (row === text.row && column === text.column) {
      ctx.fillStyle = colour === '#000000' ? '#aaaaaa' : colour;
      ctx.fillRect(x, y + CELL_HEIGHT - 3, CELL_WIDTH, 2);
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

  function showView(name) {
    text.canvas.hidden = name !== 'text';
    picture.canvas.hidden = name !== 'picture';
    fitToWindow();
  }

  // Whole-number scales only, so that every pixel stays sharp.
  function fitToWindow() {
    const bar = element('bar').offsetHeight + element('message').offsetHeight + 32;
    const room = Math.min((window.innerWidth - 16) / WIDTH, (window.innerHeight - bar) / HEIGHT);
    const scale = Math.max(1, Math.floor(room));
    for (const canvas of [text.canvas, picture.canvas]) {
      canvas.style.width = canvas.width * scale + 'px';
      canvas.style.height = canvas.height * scale + 'px';
    }
  }

  function deliverKey(code) {
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake();
    }
    keys.push(code);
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

  function onKeyDown(event) {
    // The link's field keeps its own keys (select, copy); a button's keys
    // are the program's, so that answers typed after a click still count.
    if (event.target && event.target.tagName === 'INPUT' && event.key !== 'Escape') return;
    const code = keyCode(event);
    if (code === null) return;
    event.preventDefault();
    deliverKey(code);
  }

  // A pasted line of answers is typed, its line ends as Enter.
  function onPaste(event) {
    if (event.target && event.target.tagName === 'INPUT') return;
    const pasted = (event.clipboardData || window.clipboardData).getData('text');
    event.preventDefault();
    for (const ch of pasted.replace(/\r\n?/g, '\n')) {
      if (ch === '\n') {
        deliverKey(KEY_ENTER);
      } else {
        const c = ch.charCodeAt(0);
        if (c >= 32 && c <= 255) deliverKey(c);
      }
    }
  }

  // The clipboard's own call where the page may use it; otherwise (some
  // browsers refuse it to a file opened from disk) the old way.
  function copyText(value) {
    const byCommand = () => {
      const field = document.createElement('textarea');
      field.value = value;
      document.body.appendChild(field);
      field.select();
      document.execCommand('copy');
      field.remove();
      text.canvas.focus();
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(value).catch(byCommand);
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

  function savePicture() {
    if (stillPicture) download(stillPicture);
  }

  function currentLink() {
    const line = summaryLine || replayLine;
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
      copyText(link);
    }
  }

  function updateButtons() {
    element('copy').disabled = summaryLine === '';
    element('link').disabled = currentLink() === '';
    element('save').disabled = stillPicture === null;
  }

  function setUp() {
    text.canvas = element('text');
    text.context = text.canvas.getContext('2d');
    text.context.textAlign = 'center';
    fitFont(text.context);
    text.context.textAlign = 'center';
    picture.canvas = element('picture');
    picture.context = picture.canvas.getContext('2d');
    picture.image = picture.context.createImageData(WIDTH, HEIGHT);
    picture.words = new Uint32Array(picture.image.data.buffer);
    for (let i = 0; i < text.cells.length; i += 2) {
      text.cells[i] = 32;
      text.cells[i + 1] = 7;
    }
    redrawText();
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('paste', onPaste);
    window.addEventListener('resize', fitToWindow);
    // Another line in the address is another picture: the program starts again.
    window.addEventListener('hashchange', () => window.location.reload());
    element('copy').addEventListener('click', () => copyText(summaryLine));
    element('save').addEventListener('click', savePicture);
    element('link').addEventListener('click', showLink);
    const [line] = readRequest();
    replayLine = line;
    showView('text');
    updateButtons();
    text.canvas.focus();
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
    textScreen: () => {
      const rows = [];
      const colours = [];
      for (let row = 0; row < ROWS; ++row) {
        let chars = '';
        let hues = '';
        for (let column = 0; column < COLUMNS; ++column) {
          const i = 2 * (row * COLUMNS + column);
          chars += String.fromCharCode(text.cells[i]);
          hues += (text.cells[i + 1] & 15).toString(16);
        }
        rows.push(chars);
        colours.push(hues);
      }
      return {rows: rows, colours: colours, cursor: [text.row, text.column]};
    },
  });

  return {
    request: readRequest,
    openPicture: () => {
      pictureShown = true;
      if (state === 'dialogue') GyroPage.setState('drawing');
      showView('picture');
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
    showText: (cells, row, column) => {
      text.cells.set(HEAPU8.subarray(cells, cells + 2 * COLUMNS * ROWS));
      text.row = row;
      text.column = column;
      redrawText();
    },
    takeKey: () => (keys.length > 0 ? keys.shift() : -1),
    // The next key, or -1 after timeout_ms (negative: no limit).
    waitKey: (timeoutMs) => {
      if (keys.length > 0) return Promise.resolve(keys.shift());
      waitingForKey = true;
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
      updateButtons();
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
    setState: (name) => {
      if (name === 'drawing') drawingStarted = performance.now();
      state = name;
      document.body.dataset.state = name;
      updateButtons();
    },
    // The count, tempo and keys beside the picture; a stopped count is the
    // one the link draws again.
    setStatus: (shown, passes, stopped) => {
      if (stopped && passesDrawn !== passes) {
        passesDrawn = passes;
        updateButtons();
      }
      if (shown === statusText) return;
      statusText = shown;
      element('status').textContent = shown;
    },
    // The still picture's file; downloaded at once for s.
    offerPicture: (name, pointer, size, now) => {
      stillPicture = {name: name, bytes: HEAPU8.slice(pointer, pointer + size)};
      updateButtons();
      if (now) download(stillPicture);
    },
    setPassesDrawn: (passes) => {
      drawingTook = performance.now() - drawingStarted;
      passesDrawn = passes;
      updateButtons();
    },
  };
})();
