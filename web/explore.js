// The page's side of exploring (src/app/web_explore.cpp): the gallery view
// of random pictures, twelve at a time, and the replay view's strip of
// neighbours. Each thumbnail is a link to the replay view of its line, so a
// click, a tap or Enter opens it, and a screen reader reads it by its name.
var GyroExplore = (function () {
  'use strict';

  const element = (id) => document.getElementById(id);
  const strips = {gallery: [], neighbours: []};
  let moreWanted = 0;
  let moreWaiter = null;
  let busy = false;
  let seedShown = null;
  let passesAsked = '';
  // The first picture of a batch asked for by More takes the focus when it
  // comes, so that the keyboard goes on where the new pictures are.
  let focusAt = null;

  const STYLE = `
    #gallery, #neighbours { box-sizing: border-box; width: 100%; padding: 8px 16px; }
    #gallery h2, #neighbours h2 { font-size: 1.2em; margin: 0 0 8px 0; }
    #gallery p, #neighbours p { margin: 0 0 8px 0; overflow-wrap: anywhere; }
    .thumbnails { list-style: none; margin: 0 0 12px 0; padding: 0; display: grid; gap: 12px;
                  grid-template-columns: repeat(auto-fill, minmax(var(--thumbnail), 1fr)); }
    .thumbnails a { display: flex; flex-direction: column; gap: 4px; padding: 4px; color: #dddddd;
                    text-decoration: none; border-radius: 4px; min-height: 44px; }
    .thumbnails a:hover { background: #303030; }
    .thumbnails canvas { width: 100%; max-width: calc(2 * var(--thumbnail)); height: auto; image-rendering: pixelated; }
    .thumbnails .line, .thumbnails .field { font-family: monospace; overflow-wrap: anywhere; }
    .thumbnails .field { color: #ffffff; }
    .thumbnails .passes { color: #aaaaaa; }
  `;

  function addStyle() {
    if (element('explore-style')) return;
    const style = document.createElement('style');
    style.id = 'explore-style';
    style.textContent = STYLE;
    document.head.appendChild(style);
  }

  function make(tag, properties, children) {
    const made = document.createElement(tag);
    Object.assign(made, properties || {});
    for (const child of children || []) made.append(child);
    return made;
  }

  function link(line, passes) {
    return '#' + encodeURIComponent(line) + '&passes=' + passes;
  }

  function count(n) { return Math.round(n).toLocaleString('en-US'); }

  // A section of thumbnails: its heading, a note, the list and a status line
  // that screen readers hear.
  function section(tag, id, heading, size) {
    const list = make('ol', {className: 'thumbnails', id: id + '-pictures'});
    list.style.setProperty('--thumbnail', size + 'px');
    const status = make('p', {id: id + '-status'});
    status.setAttribute('role', 'status');
    const made = make(tag, {id: id}, [
      make('h2', {id: id + '-title', textContent: heading}),
      make('p', {id: id + '-note'}),
      list,
      status,
    ]);
    made.setAttribute('aria-labelledby', id + '-title');
    return made;
  }

  function setStatus(id, words) {
    const status = element(id + '-status');
    if (status && status.textContent !== words) status.textContent = words;
  }

  // The thumbnail's pixels through the sixteen colours (0xRRGGBB each).
  function paint(canvas, pixels, width, height, palette) {
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    const words = new Uint32Array(image.data.buffer);
    for (let i = 0; i < words.length; ++i) {
      const rgb = palette[pixels[i] & 15];
      words[i] = 0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
    }
    context.putImageData(image, 0, 0);
  }

  function addPicture(strip, index, caption, line, linkPasses, pixels, width, height, palette) {
    const list = element(strip + '-pictures');
    if (!list) return;
    const canvas = make('canvas');
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', caption);
    paint(canvas, pixels, width, height, palette);
    const children = [canvas];
    if (strip === 'neighbours') {
      // The passes are the view's, said once in the note.
      children.push(make('span', {className: 'field', textContent: caption}));
      children.push(make('span', {className: 'line', textContent: line}));
    } else {
      children.push(make('span', {className: 'line', textContent: line}));
      children.push(make('span', {className: 'passes', textContent: count(linkPasses) + ' passes'}));
    }
    const anchor = make('a', {href: link(line, linkPasses)}, children);
    list.append(make('li', {}, [anchor]));
    strips[strip].push({index: index, caption: caption, line: line, passes: linkPasses, href: anchor.getAttribute('href')});
    if (strip === 'gallery' && focusAt === index) {
      focusAt = null;
      anchor.focus();
    }
  }

  function askMore() {
    moreWanted += 1;
    element('more').disabled = true;
    if (moreWaiter) {
      const wake = moreWaiter;
      moreWaiter = null;
      wake();
    }
  }

  function openGallery(seed, passes) {
    addStyle();
    seedShown = seed;
    passesAsked = passes;
    const shared = '#gallery&seed=' + seed + (passes ? '&passes=' + passes : '');
    // The address names the seed, so that it can be shared; no new picture
    // is asked for, so the page is not started again.
    if (window.location.hash !== shared) history.replaceState(null, '', shared);
    // The screens and their controls have nothing to show here.
    for (const id of ['screens', 'panel']) element(id).style.display = 'none';
    const gallery = section('section', 'gallery', 'Gallery', 160);
    const more = make('button', {id: 'more', type: 'button', textContent: 'More', disabled: true});
    more.addEventListener('click', askMore);
    gallery.querySelector('#gallery-status').before(make('div', {className: 'row'}, [more]));
    element('layout').append(gallery);
    element('gallery-note').textContent = 'Random pictures of seed ' + seed + ', the same as gyroglyphicon-render ' +
        '--random ' + 12 + ' --seed ' + seed + ' gives (More: the next twelve), drawn ' +
        (passes ? count(Number(passes)) + ' passes each' : 'until they stop changing') +
        '. Each opens in the replay view.';
  }

  function batch(first, size, done) {
    busy = !done;
    const more = element('more');
    if (done) {
      setStatus('gallery', 'Pictures ' + (first + 1) + ' to ' + (first + size) + ' drawn.');
      more.disabled = false;
    } else {
      setStatus('gallery', 'Drawing pictures ' + (first + 1) + ' to ' + (first + size) + '.');
      if (first > 0) focusAt = first;
    }
  }

  function openNeighbours(line, passes, drawn, total) {
    addStyle();
    busy = true;
    const neighbours = section('aside', 'neighbours', 'Neighbours', 96);
    element('layout').after(neighbours);
    element('neighbours-note').textContent = total === 0 ?
        'The line ' + line + ' has no field that can go a step either way.' :
        'The line ' + line + ' with one field one step down or up, each opening in this view with ' +
        count(passes) + ' passes' + (drawn < passes ? ' (shown here after ' + count(drawn) + ')' : '') + '.';
    setStatus('neighbours', total === 0 ? '' : 'Drawing ' + total + ' neighbours.');
  }

  function neighboursDone() {
    busy = false;
    setStatus('neighbours', strips.neighbours.length + ' neighbours drawn.');
  }

  // A turn of the browser's event loop without the delay of a zero timeout.
  const giveTurn = (() => {
    const channel = new MessageChannel();
    const waiting = [];
    channel.port1.onmessage = () => {
      const wake = waiting.shift();
      if (wake) wake();
    };
    return () => new Promise((resolve) => {
      waiting.push(resolve);
      channel.port2.postMessage(0);
    });
  })();

  // What the page's tests may read.
  window.gyroglyphiconExplore = Object.freeze({
    busy: () => busy,
    seed: () => seedShown,
    passesAsked: () => passesAsked,
    gallery: () => strips.gallery.map((p) => Object.assign({}, p)),
    neighbours: () => strips.neighbours.map((p) => Object.assign({}, p)),
  });

  return {
    freshSeed: () => crypto.getRandomValues(new Uint32Array(1))[0],
    openGallery: openGallery,
    batch: batch,
    waitMore: () => {
      if (moreWanted > 0) {
        moreWanted -= 1;
        return Promise.resolve();
      }
      return new Promise((resolve) => {
        moreWaiter = () => {
          moreWanted -= 1;
          resolve();
        };
      });
    },
    giveTurn: giveTurn,
    openNeighbours: openNeighbours,
    neighboursDone: neighboursDone,
    picture: addPicture,
  };
})();
