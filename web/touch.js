// The page on touch screens and small screens, linked into the program as a JavaScript library:
//   - on the canvas, one finger acts as the left button (pick and drag a body), two fingers pan
//     as the right button's drag does, and their pinch zooms about its midpoint; in the panel a
//     tap clicks, a finger resting there presses, and a drag scrolls the controls. These replace
//     the windowing library's touch listeners, which turn only the first finger into a click.
//   - on a coarse pointer, on-screen buttons that are held keys: each dispatches the key's own
//     keydown and keyup on the window, so it goes through the page's key path and the held-key
//     rules, one finger per button;
//   - below a width, the panel folds behind a button and the world takes the whole width.
// Known limits: the number fields take no typing on a phone, which has no keyboard to show for
// them; their "-" and "+" buttons work.

mergeInto(LibraryManager.library, {
  kestover_watch_touch__deps: ['$GLUT'],
  kestover_watch_touch: function(zoomPointer, showPanelPointer, scrollPointer, worldWidthPointer) {
    const zoomAbout = getWasmTableEntry(zoomPointer);
    const showPanel = getWasmTableEntry(showPanelPointer);
    const scrollPanel = getWasmTableEntry(scrollPointer);
    const worldWidth = getWasmTableEntry(worldWidthPointer);
    const canvas = Module['canvas'];

    // [SECTION] The canvas's touches, through the windowing library's own mouse callbacks.
    const kLeftButton = 0;
    const kRightButton = 2;
    const kDown = 0;
    const kUp = 1;
    const kScrollDistance = 10;  // CSS pixels a finger in the panel moves before it scrolls
    const kHoldMilliseconds = 300;  // a finger resting this long in the panel presses there

    const canvasPixels = () => canvas.width / canvas.getBoundingClientRect().width;
    const pixel = (touch) => {
      const rect = canvas.getBoundingClientRect();
      const scale = canvas.width / rect.width;
      return {x: Math.round((touch.clientX - rect.left) * scale),
        y: Math.round((touch.clientY - rect.top) * scale)};
    };
    const button = (which, state, at) => {
      if (GLUT.mouseFunc) getWasmTableEntry(GLUT.mouseFunc)(which, state, at.x, at.y);
    };
    const drag = (at) => {
      if (GLUT.motionFunc) getWasmTableEntry(GLUT.motionFunc)(at.x, at.y);
    };
    const hover = (at) => {
      if (GLUT.passiveMotionFunc) getWasmTableEntry(GLUT.passiveMotionFunc)(at.x, at.y);
    };
    // Off every control, so that no tooltip comes up where a finger was lifted.
    const away = () => hover({x: -1, y: -1});

    const touches = new Map();  // identifier -> canvas pixel, of the fingers on the canvas
    // What the fingers do: 'pick' (one finger, the left button), 'tap' (one finger in the panel,
    // not yet a press or a scroll), 'press' (the left button held in the panel), 'scroll',
    // 'pinch' (two fingers), 'spent' (a gesture over until every finger is lifted), or none.
    let gesture = null;
    let last = null;  // the pick's or the panel finger's pixel, or the pinch's {x, y, distance}
    let holdTimer = 0;

    const pinchOf = () => {
      const fingers = Array.from(touches.values());
      const a = fingers[0];
      const b = fingers[1];
      return {x: Math.round((a.x + b.x) / 2), y: Math.round((a.y + b.y) / 2),
        distance: Math.hypot(a.x - b.x, a.y - b.y)};
    };
    const pressInPanel = () => {
      clearTimeout(holdTimer);
      gesture = 'press';
      hover(last);
      button(kLeftButton, kDown, last);
    };
    // Lets go of whatever the fingers held: a click, when `click`, else nothing acts.
    const endGesture = (click) => {
      clearTimeout(holdTimer);
      if (gesture === 'pick') {
        button(kLeftButton, kUp, last);
      } else if (gesture === 'tap' && click) {
        hover(last);
        button(kLeftButton, kDown, last);
        button(kLeftButton, kUp, last);
      } else if (gesture === 'press') {
        if (!click) away();
        button(kLeftButton, kUp, last);
      } else if (gesture === 'pinch') {
        button(kRightButton, kUp, last);
      }
      away();
    };

    // The page neither scrolls nor zooms under the fingers. A touchcancel cannot be cancelled,
    // and saying so to the browser logs an error.
    const keepFromPage = (event) => {
      if (event.cancelable) event.preventDefault();
    };

    const onStart = (event) => {
      keepFromPage(event);
      GLUT.saveModifiers(event);
      for (const touch of event.changedTouches) touches.set(touch.identifier, pixel(touch));
      if (touches.size === 1 && gesture === null) {
        last = touches.values().next().value;
        if (last.x >= worldWidth()) {
          gesture = 'tap';
          holdTimer = setTimeout(pressInPanel, kHoldMilliseconds);
        } else {
          gesture = 'pick';
          hover(last);
          button(kLeftButton, kDown, last);
        }
      } else if (touches.size === 2 && (gesture === 'pick' || gesture === 'tap')) {
        endGesture(false);
        gesture = 'pinch';
        last = pinchOf();
        button(kRightButton, kDown, last);
      } else if (gesture !== null) {
        endGesture(false);
        gesture = 'spent';
      }
    };

    const onMove = (event) => {
      keepFromPage(event);
      for (const touch of event.changedTouches) {
        if (touches.has(touch.identifier)) touches.set(touch.identifier, pixel(touch));
      }
      if (gesture === 'pick' || gesture === 'press') {
        last = touches.values().next().value;
        drag(last);
      } else if (gesture === 'tap') {
        const now = touches.values().next().value;
        if (Math.hypot(now.x - last.x, now.y - last.y) > kScrollDistance * canvasPixels()) {
          clearTimeout(holdTimer);
          gesture = 'scroll';
          scrollPanel(last.y - now.y);
          last = now;
        }
      } else if (gesture === 'scroll') {
        const now = touches.values().next().value;
        scrollPanel(last.y - now.y);
        last = now;
      } else if (gesture === 'pinch') {
        // The pan keeps the grabbed point under the midpoint; the zoom about the midpoint then
        // leaves that point where it is.
        const now = pinchOf();
        drag(now);
        if (now.distance > 0 && last.distance > 0) {
          zoomAbout(now.x, now.y, last.distance / now.distance);
        }
        last = now;
      }
    };

    const onEnd = (event) => {
      keepFromPage(event);
      const cancelled = event.type === 'touchcancel';
      for (const touch of event.changedTouches) {
        if (!touches.has(touch.identifier)) continue;
        if (gesture === 'pick' || gesture === 'tap' || gesture === 'press') {
          last = touches.get(touch.identifier);
        }
        touches.delete(touch.identifier);
      }
      if (gesture !== null && gesture !== 'spent') {
        endGesture(!cancelled);
        gesture = 'spent';
      }
      if (touches.size === 0) gesture = null;
    };

    window.removeEventListener('touchstart', GLUT.touchHandler, true);
    window.removeEventListener('touchmove', GLUT.touchHandler, true);
    window.removeEventListener('touchend', GLUT.touchHandler, true);
    canvas.addEventListener('touchstart', onStart, {passive: false});
    canvas.addEventListener('touchmove', onMove, {passive: false});
    canvas.addEventListener('touchend', onEnd, {passive: false});
    canvas.addEventListener('touchcancel', onEnd, {passive: false});

    // [SECTION] The on-screen buttons: each is its key, held while a finger holds it.
    const kButtons = [
      {label: '\u25c0', name: 'Drive left', key: 'a', code: 'KeyA', group: 'drive'},
      {label: 'Brake', name: 'Brake', key: 's', code: 'KeyS', group: 'drive'},
      {label: '\u25b6', name: 'Drive right', key: 'd', code: 'KeyD', group: 'drive'},
      {label: '4wd', name: 'Four-wheel drive', key: '4', code: 'Digit4', group: 'actions'},
      {label: 'Follow', name: 'Follow the car', key: 'f', code: 'KeyF', group: 'actions'},
      {label: 'Bomb', name: 'Drop a bomb', key: ' ', code: 'Space', group: 'actions'},
      {label: 'Restart', name: 'Restart', key: 'r', code: 'KeyR', group: 'actions'},
    ];
    const bar = document.createElement('div');
    bar.id = 'touch-bar';
    const groups = {drive: document.createElement('div'), actions: document.createElement('div')};
    groups.drive.className = 'touch-drive';
    groups.actions.className = 'touch-actions';
    bar.append(groups.drive, groups.actions);
    bar.addEventListener('contextmenu', (event) => event.preventDefault());

    const releases = [];
    for (const entry of kButtons) {
      const key = entry.key;
      const code = entry.code;
      const element = document.createElement('button');
      element.className = 'touch-key';
      element.textContent = entry.label;
      element.setAttribute('aria-label', entry.name);
      element.dataset.key = code;
      let holder = null;  // the pointer holding it
      const send = (type) =>
        window.dispatchEvent(new KeyboardEvent(type, {key, code, bubbles: true, cancelable: true}));
      const release = () => {
        if (holder === null) return;
        holder = null;
        element.classList.remove('held');
        send('keyup');
      };
      element.addEventListener('pointerdown', (event) => {
        // No mouse events follow, and the button takes no focus away from the page's keys.
        event.preventDefault();
        if (holder !== null) return;
        holder = event.pointerId;
        element.setPointerCapture(event.pointerId);
        element.classList.add('held');
        send('keydown');
      });
      for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
        element.addEventListener(type, (event) => {
          if (event.pointerId === holder) release();
        });
      }
      releases.push(release);
      groups[entry.group].append(element);
    }
    const releaseAll = () => releases.forEach((release) => release());
    window.addEventListener('blur', releaseAll);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) releaseAll();
    });

    // [SECTION] The panel's fold, below 700 CSS pixels of width (the stylesheet's too).
    const small = matchMedia('(max-width: 699.98px)');
    const coarse = matchMedia('(pointer: coarse)');
    const fold = document.createElement('button');
    fold.id = 'panel-button';
    fold.className = 'touch-key';
    groups.actions.append(fold);
    let panelOpen = !small.matches;
    const setPanel = (open) => {
      panelOpen = open;
      showPanel(open ? 1 : 0);
      fold.textContent = open ? 'Close' : 'Panel';
      fold.setAttribute('aria-label', open ? 'Close the panel' : 'Open the panel');
      fold.setAttribute('aria-expanded', String(open));
      layout();
    };
    fold.addEventListener('pointerdown', (event) => event.preventDefault());
    fold.addEventListener('click', () => setPanel(!panelOpen));

    // The bar lies over the world's part of the canvas, clear of the panel; the driving buttons
    // give way to an open panel that leaves them no room.
    let shownAs = '';
    const layout = () => {
      const rect = canvas.getBoundingClientRect();
      const right = Math.max(0, rect.right - (rect.left + worldWidth() / canvasPixels()));
      const state = [right, small.matches, coarse.matches, panelOpen].join();
      if (state === shownAs) return;
      shownAs = state;
      bar.style.right = right + 'px';
      bar.classList.toggle('coarse', coarse.matches);
      bar.classList.toggle('small', small.matches);
      bar.classList.toggle('panel-open', small.matches && panelOpen);
    };
    const follow = () => {
      layout();
      requestAnimationFrame(follow);
    };
    small.addEventListener('change', () => setPanel(!small.matches));
    document.body.append(bar);
    setPanel(panelOpen);
    requestAnimationFrame(follow);
  },
});
