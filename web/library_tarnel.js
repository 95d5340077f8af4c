// What the web page's GLUT and GL do otherwise than Emscripten's own:
// colour material in the fixed-function emulation, one idle tick per
// displayed frame and the frame's time, the keys as the browser reports them, and a canvas whose
// size the page sets.
mergeInto(LibraryManager.library, {
  // The material's ambient and diffuse colours follow glColor while
  // GL_COLOR_MATERIAL is on, as they do on the desktop; Emscripten's
  // emulation ignores both. The emulation replaces glEnable and glDisable
  // when it starts, so they are wrapped after it: it is started here if it
  // has not been yet, as its own start-up does, since the order of the
  // libraries' start-up code follows which GL calls the program makes. Its
  // glColor3f calls glColor4f by its other name, emscripten_glColor4f,
  // where it has one.
  $tarnelColourMaterial__deps: ['$GLEmulation', '$GLImmediate', 'glEnable', 'glDisable', 'glColor4f'],
  $tarnelColourMaterial__postset: 'tarnelColourMaterial.wrap();',
  $tarnelColourMaterial: {
    enabled: false,
    ambient: true,
    diffuse: true,
    follow: function() {
      if (!tarnelColourMaterial.enabled) return;
      var colour = GLImmediate.clientColor;
      if (tarnelColourMaterial.ambient) GLEmulation.materialAmbient.set(colour);
      if (tarnelColourMaterial.diffuse) GLEmulation.materialDiffuse.set(colour);
    },
    wrap: function() {
      if (!GLEmulation.hasRunInit) GLEmulation.init();
      var enable = _glEnable, disable = _glDisable, colour = _glColor4f;
      _glEnable = function(cap) {
        if (cap != 0xB57 /* GL_COLOR_MATERIAL */) return enable(cap);
        tarnelColourMaterial.enabled = true;
        tarnelColourMaterial.follow();
      };
      _glDisable = function(cap) {
        if (cap != 0xB57) return disable(cap);
        tarnelColourMaterial.enabled = false;
      };
      _glColor4f = function(r, g, b, a) {
        colour(r, g, b, a);
        tarnelColourMaterial.follow();
      };
      if (typeof _emscripten_glColor4f != 'undefined') _emscripten_glColor4f = _glColor4f;
    },
  },

  glColorMaterial__deps: ['$tarnelColourMaterial'],
  glColorMaterial: function(face, mode) {
    // Only the front faces are lit here, as in the emulation.
    if (face != 0x404 /* GL_FRONT */ && face != 0x408 /* GL_FRONT_AND_BACK */) return;
    tarnelColourMaterial.ambient = mode == 0x1602 /* GL_AMBIENT_AND_DIFFUSE */ || mode == 0x1200 /* GL_AMBIENT */;
    tarnelColourMaterial.diffuse = mode == 0x1602 || mode == 0x1201 /* GL_DIFFUSE */;
    tarnelColourMaterial.follow();
  },

  // The frame loop: at each frame the browser displays, one idle tick and
  // then the display, as a desktop's loop of idle and redraw runs under a
  // swap synchronised with the screen. Emscripten's GLUT runs the idle
  // function from a 4 ms timer instead, several times a frame.
  $tarnelFrames__deps: ['$GLUT'],
  $tarnelFrames: {
    redisplay: false,
    stopped: false,
    time: 0,
    frame: function(time) {
      if (tarnelFrames.stopped) return;
      tarnelFrames.time = time;
      if (GLUT.idleFunc) {{{ makeDynCall('v', 'GLUT.idleFunc') }}}();
      if (tarnelFrames.redisplay && GLUT.displayFunc) {
        tarnelFrames.redisplay = false;
        {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
      }
      window.requestAnimationFrame(tarnelFrames.frame);
    },
  },

  // When the frame being shown is shown, in milliseconds, as the browser
  // tells the frame: the saver paces its ticks by it.
  tarnelFrameTime__deps: ['$tarnelFrames'],
  tarnelFrameTime: function() {
    return tarnelFrames.time;
  },

  glutIdleFunc__deps: ['$GLUT'],
  glutIdleFunc: function(func) {
    GLUT.idleFunc = func;
  },

  glutPostRedisplay__deps: ['$tarnelFrames'],
  glutPostRedisplay: function() {
    tarnelFrames.redisplay = true;
  },

  // The canvas's size is the page's to set (Module.resizeCanvas); the
  // reshape callback hears of each change, as a window's does.
  $tarnelCanvas__deps: ['$GLUT', '$tarnelFrames'],
  $tarnelCanvas__postset: 'Module["resizeCanvas"] = tarnelCanvas.resize;',
  $tarnelCanvas: {
    resize: function(width, height) {
      var canvas = Module['canvas'];
      canvas.width = width;
      canvas.height = height;
      if (GLUT.reshapeFunc) {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(width, height);
      tarnelFrames.redisplay = true;
    },
  },

  glutMainLoop__deps: ['$tarnelFrames', '$tarnelCanvas'],
  glutMainLoop: function() {
    var canvas = Module['canvas'];
    // A lost context draws nothing more; the page says so.
    canvas.addEventListener('webglcontextlost', function() { tarnelFrames.stopped = true; });
    tarnelCanvas.resize(canvas.width, canvas.height);
    window.requestAnimationFrame(tarnelFrames.frame);
    // The program lives on in the frames; main does not return.
    throw 'unwind';
  },

  // The character that the browser reports for a key (event.key), which
  // has its case from Shift and Caps Lock alike; Emscripten's GLUT takes it
  // from Shift alone. Keys held with Ctrl, Alt or Meta are the browser's, and
  // so are Enter and Space on a button of the page, which press it. The
  // page's buttons hand their characters over through Module.pressKey; the
  // page hands each keydown it hears over through Module.keyDown, which
  // takes the event's key where it is the program's.
  $tarnelKeys__postset: 'Module["pressKey"] = tarnelKeys.press; Module["keyDown"] = tarnelKeys.down;',
  $tarnelKeys: {
    keyboard: 0,
    // Tab is left to the browser, to move between the page's controls.
    named: { 'Backspace': 8, 'Enter': 13, 'Escape': 27, 'Delete': 127 },
    code: function(event) {
      if (event.ctrlKey || event.altKey || event.metaKey) return null;
      var key = event.key;
      if ((key == 'Enter' || key == ' ') && event.target instanceof HTMLButtonElement) return null;
      if (key.length == 1) return key.charCodeAt(0) < 256 ? key.charCodeAt(0) : null;
      return tarnelKeys.named.hasOwnProperty(key) ? tarnelKeys.named[key] : null;
    },
    press: function(code) {
      if (tarnelKeys.keyboard) {{{ makeDynCall('viii', 'tarnelKeys.keyboard') }}}(code, 0, 0);
    },
    down: function(event) {
      var code = tarnelKeys.code(event);
      if (code === null) return;
      event.preventDefault();
      tarnelKeys.press(code);
    },
  },

  glutKeyboardFunc__deps: ['$tarnelKeys'],
  glutKeyboardFunc: function(func) {
    tarnelKeys.keyboard = func;
  },
});
