// The page's half of the web frontend, run inside tavorin.js before the
// program starts: the canvas at its size in device pixels, keys, buttons,
// sound through Web Audio, and window.tavorin for embedding and tests. The
// C++ half (web_frontend.cpp) draws the screen and calls TavorinPage; this
// calls the exported _tavorin_*.

var TavorinPage = (function () {
  'use strict';

  var kStates = ['title', 'graphics', 'text', 'ended'];
  // Code page 437, as the PC's font draws it: 00h-1Fh, 7Fh and 80h-FFh; 00h
  // and FFh are blank, as a space is.
  var kLow = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
  var kHigh = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌' +
              '█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';
  var kHint = 'Any key switches the drawing style, Esc ends. Alt+Enter: fullscreen. Ctrl+Pause: a break.';
  var kSoundHint = ' Sound starts with the first key or click.';

  var state = 0;
  var exitCode = null;
  var running = false;
  var ready = false;
  var endedResolve;
  var ended = new Promise(function (resolve) { endedResolve = resolve; });
  var context = null;  // the canvas's, once something is drawn
  var presented = 0;   // pictures put on the canvas
  var canvasSize = null;  // [width, height] in device pixels, once known
  // state: 'off' (none asked for, or no Web Audio), 'waiting' (for a first
  // gesture), 'on'; allowed: the browser lets it play; wanted: the speaker sounds.
  var sound = { context: null, node: null, startTime: 0, state: 'off', allowed: false, wanted: false };
  var el = {};

  function glyph(c) {
    if (c < 0x20) return kLow[c];
    if (c === 0x7f) return '⌂';
    if (c >= 0x80) return kHigh[c - 0x80];
    return String.fromCharCode(c);
  }

  function setLine(text, isError) {
    if (!el.line) return;
    el.line.textContent = text;
    el.line.classList.toggle('error', !!isError);
  }

  function hint() {
    if (!running) return;
    setLine(kHint + (sound.state === 'waiting' ? kSoundHint : ''));
  }

  // ---- Sound ----------------------------------------------------------------

  // The worklet plays what the program thread queued, in order, and silence
  // when the queue is empty; null empties the queue.
  var kWorklet = [
    'class TavorinSpeaker extends AudioWorkletProcessor {',
    '  constructor() { super(); this.queue = []; this.at = 0;',
    '    this.port.onmessage = (e) => { if (e.data) { this.queue.push(e.data); } else { this.queue = []; this.at = 0; } }; }',
    '  process(inputs, outputs) {',
    '    const out = outputs[0][0]; let i = 0;',
    '    while (i < out.length && this.queue.length) {',
    '      const block = this.queue[0]; const n = Math.min(out.length - i, block.length - this.at);',
    '      out.set(block.subarray(this.at, this.at + n), i); i += n; this.at += n;',
    '      if (this.at >= block.length) { this.queue.shift(); this.at = 0; }',
    '    }',
    '    out.fill(0, i); return true;',
    '  }',
    '}',
    'registerProcessor("tavorin-speaker", TavorinSpeaker);'].join('\n');

  function setSoundState(s) {
    sound.state = s;
    hint();
  }

  // The context runs only while the speaker sounds (the C++ half wakes it and
  // lets it sleep): an idle audio thread costs as much as the program.
  function soundStarted() {
    var context = sound.context;
    if (!sound.wanted || !running || context.state !== 'running') return;
    sound.startTime = context.currentTime;
    _tavorin_sound_started(context.sampleRate, 0);
  }

  function soundAllowed() {
    if (sound.allowed) return;
    sound.allowed = true;
    setSoundState('on');
    if (sound.wanted) {
      soundStarted();
    } else {
      sound.context.suspend().catch(function () {});
    }
  }

  function startSound() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.AudioWorkletNode) return setSoundState('off');
    var context = new Context();
    sound.context = context;
    setSoundState('waiting');
    var url = URL.createObjectURL(new Blob([kWorklet], { type: 'text/javascript' }));
    context.audioWorklet.addModule(url).then(function () {
      URL.revokeObjectURL(url);
      sound.node = new AudioWorkletNode(context, 'tavorin-speaker',
                                        { numberOfInputs: 0, outputChannelCount: [1] });
      sound.node.connect(context.destination);
      // Browsers that let a page play at once start it running.
      if (context.state === 'running') soundAllowed();
    }).catch(function () { setSoundState('off'); });
  }

  // Browsers start sound only after a gesture on the page.
  function gesture() {
    var context = sound.context;
    if (!context || !sound.node || sound.allowed) return;
    context.resume().then(soundAllowed, function () {});
  }

  // ---- Keys and buttons --------------------------------------------------------

  function modifiers(e) {
    var m = 0;
    if (e.shiftKey) m |= 1;
    if (e.ctrlKey) m |= 2;
    if (e.altKey) m |= 4;
    if (e.metaKey) m |= 8;
    if (e.getModifierState && e.getModifierState('CapsLock')) m |= 16;
    if (e.getModifierState && e.getModifierState('NumLock')) m |= 32;
    return m;
  }

  function withString(text, f) {
    var top = stackSave();
    try {
      return f(allocateUTF8OnStack(text));
    } finally {
      stackRestore(top);
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (document.documentElement.requestFullscreen) {
      // The whole page: the line and the buttons stay under the picture.
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  function onKeyDown(e) {
    gesture();
    if (!ready) return;
    var taken = withString(e.code || '', function (code) {
      return _tavorin_key(code, modifiers(e), e.repeat ? 1 : 0);
    });
    if (taken !== 0) e.preventDefault();
    if (taken === 2) toggleFullscreen();
  }

  function download(blob, name) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }

  function screenshot() {
    if (!ready) return Promise.reject(new Error('tavorin: the page is still loading'));
    var size = _tavorin_screenshot_size();
    if (size === 0) return Promise.reject(new Error('tavorin: no frame to take a screenshot of yet'));
    var bytes = HEAPU8.slice(_tavorin_screenshot(), _tavorin_screenshot() + size);
    return Promise.resolve(new Blob([bytes], { type: 'image/png' }));
  }

  function frameName() {
    var n = String(_tavorin_frame_number());
    return 'tavorin-frame-' + '000000'.slice(n.length) + n + '.png';
  }

  // ---- Drawing -----------------------------------------------------------------

  // A refresh is asked for only when there is something new to show (a
  // frame, a change of the text screen or of its blink, a new size), so a
  // page that waits does no work at all.
  var presentAsked = false;
  var wakeProgram = null;  // ends the program's sleep
  var blinkTimer = null;   // the refresh at the next change of the blink
  function present() {
    presentAsked = false;
    _tavorin_present();
  }

  // The canvas is drawn at its size in device pixels, so that no scaling of
  // the browser's touches it: sharp pixels stay sharp at any zoom, and crt's
  // lines fall on the display's own.
  function measured(entry) {
    var css = entry.contentRect;
    var w = Math.round(css.width * devicePixelRatio), h = Math.round(css.height * devicePixelRatio);
    // The device pixel box is the exact one, snapped as the display draws
    // it; a device scale emulated by devtools leaves it at the real scale.
    var box = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (box && Math.abs(box.inlineSize - w) <= 1 && Math.abs(box.blockSize - h) <= 1) {
      return [box.inlineSize, box.blockSize];
    }
    return [w, h];
  }

  function resized(size) {
    if (canvasSize && canvasSize[0] === size[0] && canvasSize[1] === size[1]) return;
    canvasSize = size;
    if (ready) _tavorin_resize(size[0], size[1]);
  }

  function watchSize() {
    var canvas = el.canvas, observer = null;
    var measure = function () {
      var r = canvas.getBoundingClientRect();
      resized(measured({ contentRect: { width: r.width, height: r.height } }));
    };
    if (window.ResizeObserver) {
      observer = new ResizeObserver(function (entries) { resized(measured(entries[entries.length - 1])); });
      try {
        observer.observe(canvas, { box: 'device-pixel-content-box' });
      } catch (e) {
        observer.observe(canvas);
      }
    } else {
      window.addEventListener('resize', measure);
      measure();
    }
    // A new device scale with the same CSS size (another display) resizes
    // nothing the observer sees.
    var watchScale = function () {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + devicePixelRatio + 'dppx)');
      var changed = function () {
        query.removeEventListener('change', changed);
        measure();
        watchScale();
      };
      query.addEventListener('change', changed);
    };
    watchScale();
  }

  function textScreen() {
    if (!ready) return null;
    var p = _tavorin_text_screen();
    if (!p) return null;
    var words = HEAP32.subarray(p >> 2, (p >> 2) + 6);
    var columns = words[0], rows = words[1], cells = words[5] >> 1;
    var lines = [];
    for (var y = 0; y < rows; ++y) {
      var line = '';
      for (var x = 0; x < columns; ++x) line += glyph(HEAPU16[cells + y * columns + x] & 0xff);
      lines.push(line.replace(/ +$/, ''));
    }
    return { rows: lines, cursor: words[2] >= 0 ? { column: words[2], row: words[3] } : null, shown: words[4] === 1 };
  }

  function bind() {
    if (el.stage) return;
    el.stage = document.getElementById('stage');
    el.screen = document.getElementById('screen');
    el.canvas = document.getElementById('picture');
    el.line = document.getElementById('line');
    watchSize();
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('pointerdown', gesture);
    // A button gives the focus back, so that Space and Enter reach the program
    // rather than pressing the button again.
    document.querySelectorAll('#bar button').forEach(function (b) {
      b.addEventListener('click', function () { b.blur(); });
    });
    document.getElementById('break').addEventListener('click', function () {
      gesture();
      if (ready) _tavorin_break();
    });
    document.getElementById('fullscreen').addEventListener('click', function () {
      gesture();
      toggleFullscreen();
    });
    document.getElementById('shot').addEventListener('click', function () {
      gesture();
      var name = frameName();
      screenshot().then(function (blob) { download(blob, name); }, function (e) { setLine(e.message); });
    });
  }

  var page = {
    // From C++.
    start: function (withSound) {
      withSound = withSound !== 0;
      bind();
      running = true;
      ready = true;
      if (canvasSize) _tavorin_resize(canvasSize[0], canvasSize[1]);
      if (withSound) startSound();
      hint();
    },
    requestPresent: function () {
      if (presentAsked) return;
      presentAsked = true;
      requestAnimationFrame(present);
    },
    setState: function (s) {
      state = s;
      if (kStates[s] === 'graphics') document.getElementById('shot').disabled = false;
    },
    put: function (rgba, width, height) {
      var canvas = el.canvas;
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      // Opaque: the compositor need not blend it.
      if (!context) context = canvas.getContext('2d', { alpha: false });
      // Straight from the program's memory: no copy of our own.
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      ++presented;
    },
    presentIn: function (ms) {
      if (blinkTimer !== null) clearTimeout(blinkTimer);
      blinkTimer = null;
      if (ms < 0) return;
      blinkTimer = setTimeout(function () {
        blinkTimer = null;
        page.requestPresent();
      }, Math.ceil(ms));
    },
    say: function (line) { console.info(line); },
    ended: function (code, line) {
      exitCode = code;
      running = false;
      document.getElementById('break').disabled = true;
      setLine(line);
      if (sound.context) sound.context.close().catch(function () {});
      sound.state = 'off';
      endedResolve(code);
    },
    refused: function (line) {
      bind();
      exitCode = 2;
      state = 3;
      setLine(line, true);
      document.getElementById('break').disabled = true;
      endedResolve(2);
    },
    // The program's sleep (page_sleep.cpp), which wake() ends early.
    sleep: function (resolve, ms) {
      var timer = setTimeout(done, ms);
      function done() {
        clearTimeout(timer);
        if (wakeProgram === done) wakeProgram = null;
        resolve();
      }
      wakeProgram = done;
    },
    wake: function () {
      // Later, not now: the program may not go on while C++ is on the stack.
      if (wakeProgram) Promise.resolve().then(wakeProgram);
    },
    wakeSound: function () {
      sound.wanted = true;
      if (sound.allowed) sound.context.resume().then(soundStarted, function () {});
    },
    sleepSound: function () {
      sound.wanted = false;
      if (sound.node) sound.node.port.postMessage(null);
      if (sound.allowed) sound.context.suspend().catch(function () {});
    },
    soundPlayed: function () {
      var context = sound.context;
      if (!context || !sound.wanted || context.state !== 'running') return -1;
      return Math.round((context.currentTime - sound.startTime) * context.sampleRate);
    },
    queueSound: function (samples, count) {
      if (!sound.node) return;
      var block = new Float32Array(count);
      var from = samples >> 1;
      for (var i = 0; i < count; ++i) block[i] = HEAP16[from + i] / 32768;
      sound.node.port.postMessage(block, [block.buffer]);
    },
  };

  // For embedding and for tests.
  window.tavorin = {
    get state() { return kStates[state]; },
    get exitCode() { return exitCode; },
    // "off", "waiting" (for a first gesture) or "on".
    get sound() { return sound.state; },
    // Pictures drawn on the canvas so far: each a frame, a change of the text
    // screen or of its blink, or a new size.
    get presented() { return presented; },
    frame: function () {
      if (!ready) return null;
      var number = _tavorin_frame_number();
      if (number === 0) return null;
      var pixels = _tavorin_frame_pixels(), dac = _tavorin_frame_dac();
      return { number: number, pixels: HEAPU8.slice(pixels, pixels + 64000), dac: HEAPU8.slice(dac, dac + 768) };
    },
    press: function (name) {
      if (!ready) throw new Error('tavorin: the page is still loading');
      var known = withString(String(name), function (p) { return _tavorin_press(p); });
      if (!known) throw new Error("tavorin: unknown key '" + name + "'");
    },
    textScreen: textScreen,
    screenshot: screenshot,
    ended: ended,
  };

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', bind);
  } else {
    bind();
  }
  return page;
})();

Module['print'] = function (text) { console.log(text); };
Module['printErr'] = function (text) { console.warn(text); };
