// The page's half of the web frontend, run inside tavorin.js before the
// program starts: the canvas and the text screen, keys, buttons, sound
// through Web Audio, and window.tavorin for embedding and tests. The C++ half
// (web_frontend.cpp) calls TavorinPage; this calls the exported _tavorin_*.

var TavorinPage = (function () {
  'use strict';

  var kStates = ['title', 'graphics', 'text', 'ended'];
  // The text screen's colours: the VGA's sixteen text colours.
  var kColours = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  // Code page 437, as the PC's font draws it: 00h-1Fh, 7Fh and 80h-FFh.
  var kLow = '\u00a0☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
  var kHigh = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌' +
              '█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  var kHint = 'Any key switches the drawing style, Esc ends. Alt+Enter: fullscreen. Ctrl+Pause: a break.';
  var kSoundHint = ' Sound starts with the first key or click.';

  var state = 0;
  var exitCode = null;
  var running = false;
  var ready = false;
  var endedResolve;
  var ended = new Promise(function (resolve) { endedResolve = resolve; });
  var picture = null;  // the canvas's ImageData, made at the first frame
  var sound = { wanted: false, context: null, node: null, startTime: 0, state: 'off' };
  var el = {};

  function glyph(c) {
    if (c < 0x20) return kLow[c];
    if (c === 0x7f) return '⌂';
    if (c >= 0x80) return kHigh[c - 0x80];
    return String.fromCharCode(c);
  }

  function escapeHtml(s) {
    return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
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

  function showScreen() {
    // Mode 13h shows the picture, every other mode the text screen; at the
    // end the screen stays as it was.
    var name = kStates[state];
    if (name !== 'ended') el.screen.dataset.shows = name === 'graphics' ? 'picture' : 'text';
  }

  // ---- Sound ----------------------------------------------------------------

  // The worklet plays what the program thread queued, in order, and silence
  // when the queue is empty; it keeps nothing else.
  var kWorklet = [
    'class TavorinSpeaker extends AudioWorkletProcessor {',
    '  constructor() { super(); this.queue = []; this.at = 0;',
    '    this.port.onmessage = (e) => this.queue.push(e.data); }',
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
      context.onstatechange = soundRunning;
      soundRunning();
      // Browsers that let pages play at once (or after a gesture already made).
      context.resume().catch(function () {});
    }).catch(function () { setSoundState('off'); });
  }

  function soundRunning() {
    var context = sound.context;
    if (!context || !sound.node || context.state !== 'running' || sound.state === 'on') return;
    if (!running) return;
    sound.startTime = context.currentTime;
    setSoundState('on');
    _tavorin_sound_started(context.sampleRate, 0);
  }

  // Browsers start sound only after a gesture on the page.
  function gesture() {
    if (sound.context && sound.context.state === 'suspended') sound.context.resume().catch(function () {});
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
    } else if (el.stage.requestFullscreen) {
      el.stage.requestFullscreen().catch(function () {});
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

  function drawFrame() {
    if (ready) _tavorin_present();
    if (running) requestAnimationFrame(drawFrame);
  }

  function bind() {
    if (el.stage) return;
    el.stage = document.getElementById('stage');
    el.screen = document.getElementById('screen');
    el.canvas = document.getElementById('picture');
    el.text = document.getElementById('text');
    el.line = document.getElementById('line');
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
      if (withSound) startSound();
      hint();
      requestAnimationFrame(drawFrame);
    },
    setState: function (s) {
      state = s;
      showScreen();
    },
    showPicture: function (rgba, width, height) {
      var canvas = el.canvas;
      if (!picture || canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        picture = canvas.getContext('2d').createImageData(width, height);
      }
      picture.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
      canvas.getContext('2d').putImageData(picture, 0, 0);
    },
    showText: function (cells, columns, rows, cursorColumn, cursorRow) {
      var words = HEAPU16.subarray(cells >> 1, (cells >> 1) + columns * rows);
      var html = '';
      for (var y = 0; y < rows; ++y) {
        var run = '', attribute = -1;
        for (var x = 0; x < columns; ++x) {
          var w = words[y * columns + x], a = w >> 8;
          if (a !== attribute) {
            if (attribute >= 0) html += run + '</span>';
            attribute = a;
            run = '<span style="color:' + kColours[a & 15] + ';background:' + kColours[(a >> 4) & 7] + '"' +
                  ((a & 0x80) ? ' class="blink"' : '') + '>';
          }
          var g = glyph(w & 0xff);
          if (x === cursorColumn && y === cursorRow) g = '<span class="cursor">' + escapeHtml(g) + '</span>';
          else g = escapeHtml(g);
          run += g;
        }
        html += run + '</span>' + (y + 1 < rows ? '\n' : '');
      }
      el.text.innerHTML = html;
    },
    ended: function (code, line) {
      exitCode = code;
      running = false;
      el.screen.classList.add('ended');
      document.getElementById('break').disabled = true;
      setLine(line);
      if (sound.context) sound.context.close().catch(function () {});
      sound.state = sound.state === 'on' || sound.state === 'waiting' ? 'off' : sound.state;
      endedResolve(code);
    },
    refused: function (line) {
      bind();
      exitCode = 2;
      state = 3;
      setLine(line, true);
      el.screen.dataset.shows = 'text';
      el.screen.classList.add('ended');
      document.getElementById('break').disabled = true;
      document.getElementById('shot').disabled = true;
      endedResolve(2);
    },
    soundPlayed: function () {
      var context = sound.context;
      if (!context || sound.state !== 'on' || context.state !== 'running') return -1;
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
