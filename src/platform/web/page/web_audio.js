// The page's sound: one AudioContext at the mixer's rate (44,100 Hz) and a
// ScriptProcessorNode that pulls the engine's mixer on this thread (the
// reasons are in web_audio.h). Browsers start sound only on a gesture of
// the player's, so the context is made on the first press, key or touch;
// until then the engine's mixer follows its clock and nothing is heard.
(function () {
  'use strict';
  const kRateHz = 44100;
  const kFrames = 2048; // about 46 ms a pull
  let source = null; // {render(frames) -> Float32Array stereo, listening(on)}
  let context = null;
  let node = null;
  let unusable = false;
  let resting = false; // suspended by the engine for silence, not by the browser
  // What was heard since the last look, for whoever checks the page (a
  // test): the pulls made and the loudest sample.
  let pulls = 0;
  let peak = 0;

  function tellListening() {
    if (source) source.listening(context !== null && context.state === 'running' && !unusable);
  }

  function pull(event) {
    const left = event.outputBuffer.getChannelData(0);
    const right = event.outputBuffer.getChannelData(1);
    if (!source || unusable) {
      left.fill(0);
      right.fill(0);
      return;
    }
    const frames = left.length;
    const mixed = source.render(frames);
    for (let i = 0; i < frames; ++i) {
      left[i] = mixed[2 * i];
      right[i] = mixed[2 * i + 1];
      peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    }
    ++pulls;
  }

  function makeContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      unusable = true;
      console.warn('velquorin: this browser has no Web Audio; the game plays silently');
      return;
    }
    try {
      context = new Context({ sampleRate: kRateHz });
    } catch (e) {
      context = null;
    }
    // A context at another rate would play every sound at the wrong pitch.
    if (!context || context.sampleRate !== kRateHz) {
      if (context) context.close();
      context = null;
      unusable = true;
      console.warn('velquorin: the browser cannot play sound at 44100 Hz; the game plays silently');
      return;
    }
    node = context.createScriptProcessor(kFrames, 0, 2);
    node.onaudioprocess = pull;
    node.connect(context.destination);
    context.onstatechange = tellListening;
  }

  function onGesture() {
    if (unusable) return;
    if (!context) makeContext();
    if (context && context.state !== 'running' && !resting) context.resume().then(tellListening, function () {});
    tellListening();
  }

  for (const kind of ['pointerdown', 'keydown', 'touchend', 'click']) {
    document.addEventListener(kind, onGesture, { capture: true, passive: true });
  }

  const Module = (window.Module = window.Module || {});
  Module.velqAudio = {
    attach: function (pullSource) {
      source = pullSource;
      tellListening();
    },
    // The engine's mixer has been silent a while (rest) or sounds again.
    rest: function (on) {
      resting = on;
      if (!context) return;
      if (on) context.suspend().then(tellListening, function () {});
      else context.resume().then(tellListening, function () {});
    },
    detach: function () {
      if (source) source.listening(false);
      source = null;
    },
    // Whether sound is heard now, and what has been heard.
    state: function () {
      return unusable ? 'unusable' : context ? context.state : 'waiting for a gesture';
    },
    heard: function () {
      const seen = { pulls, peak };
      pulls = 0;
      peak = 0;
      return seen;
    },
  };
})();
