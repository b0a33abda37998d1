// SPDX-License-Identifier: GPL-3.0-or-later
// The page's half of the web forms layer. The game (WebAssembly) describes each window as data
// and tells the page what changed; the page builds the windows from that data, shows the
// pictures on canvases, and reports keys, clicks and timers back, one call into the game at a
// time. Nothing here knows the game's rules: only windows, controls, dialogs and a clock.
'use strict';

(function () {
  // Window pixels per CSS pixel are a whole number of device pixels, so every edge of a control
  // and every cell of the playfield lands on the device's pixel grid, crisp at any zoom.
  const kMenuBarHeight = 19;
  const kTitleBarHeight = 22;
  const kMaxFitZoom = 8;
  const kInfoHeight = 183 + kTitleBarHeight;
  // The palette of a classic desktop's 3D frames, as the desktop build draws them.
  const kFrame = { light: '#ffffff', midlight: '#cacaca', dark: '#9f9f9f', shadow: '#767676' };
  const kFace = 'Quenda Sans';

  const forms = new Map();      // number -> form
  const controls = new Map();   // number -> { kind, element, form, ... }
  const pictures = new Map();   // number -> picture
  const timers = new Map();     // number -> { generation, milliseconds, rests, held }
  const events = [];            // calls into the game that wait for the running one to return
  let running = false;
  let ended = false;
  let game = null;              // the emscripten module, once it runs
  let firstForm = null;
  let zoom = 1;
  let scale = 1;                // CSS pixels per window pixel
  let paintRequested = false;
  const openedLinks = [];

  const root = document.getElementById('desktop');

  // --- Calls into the game ---------------------------------------------------------------

  // Every key, click and timer goes through here: while the game runs a call (or waits inside
  // one, in a row flash, a box or the Info dialog), the next waits its turn.
  function send(name, ...args) {
    if (ended) return;
    events.push([name, args]);
    if (!running) drain();
  }

  async function drain() {
    running = true;
    await ready;
    while (events.length > 0 && !ended) {
      const [name, args] = events.shift();
      try {
        await game.ccall(name, null, args.map(() => 'number'), args, { async: true });
      } catch (error) {
        console.error(error);
      }
      // What the call drew goes on the canvas now, in the same task as the key or the step
      // that drew it, so that the next frame shows it.
      paintDirty();
    }
    running = false;
  }

  // --- Scale -----------------------------------------------------------------------------

  function units(n) {
    return 'calc(' + n + 'px * var(--u))';
  }

  function chooseScale() {
    const ratio = window.devicePixelRatio || 1;
    const asked = parseInt(new URLSearchParams(location.search).get('zoom') || '', 10);
    if (asked >= 1 && asked <= kMaxFitZoom) {
      zoom = asked;
    } else if (firstForm) {
      // The game window, and the Info dialog over it, which is a little taller.
      const width = firstForm.layout.width + 2;
      const height = Math.max(firstForm.layout.height + kMenuBarHeight, kInfoHeight) + 2;
      zoom = 1;
      while (zoom < kMaxFitZoom && width * (zoom + 1) <= window.innerWidth &&
             height * (zoom + 1) <= window.innerHeight) {
        zoom += 1;
      }
    }
    const devicePixels = Math.max(1, Math.round(zoom * ratio));
    scale = devicePixels / ratio;
    document.documentElement.style.setProperty('--u', String(scale));
    placeWindows();
  }

  // A position on the device's pixel grid.
  function snap(cssPixels) {
    const ratio = window.devicePixelRatio || 1;
    return Math.round(cssPixels * ratio) / ratio;
  }

  function placeWindows() {
    if (firstForm && firstForm.element) {
      const box = firstForm.element.getBoundingClientRect();
      firstForm.element.style.left = snap(Math.max(0, (window.innerWidth - box.width) / 2)) + 'px';
      firstForm.element.style.top = snap(Math.max(0, (window.innerHeight - box.height) / 2)) + 'px';
    }
    for (const form of forms.values()) if (form.dialog && form.dialog.open) placeDialog(form.dialog);
  }

  // A dialog is centred on the game window, as a dialog with an owner is on the desktop.
  function placeDialog(dialog) {
    const owner = firstForm && firstForm.element ? firstForm.element.getBoundingClientRect()
      : { left: 0, top: 0, width: window.innerWidth, height: window.innerHeight };
    const box = dialog.getBoundingClientRect();
    dialog.style.left = snap(Math.max(0, owner.left + (owner.width - box.width) / 2)) + 'px';
    dialog.style.top = snap(Math.max(0, owner.top + (owner.height - box.height) / 2)) + 'px';
  }

  // --- Building a window from its layout -------------------------------------------------

  function fontCss(font, fallback) {
    const f = font && font.points > 0 ? font : fallback;
    return {
      size: units(f.points * 96 / 72),
      weight: f.bold ? '700' : '400',
      underline: !!f.underline,
    };
  }

  function applyFont(element, font, fallback) {
    const css = fontCss(font, fallback);
    element.style.fontSize = css.size;
    element.style.fontWeight = css.weight;
    if (css.underline) element.style.textDecoration = 'underline';
  }

  function place(element, p) {
    element.style.left = units(p.left);
    element.style.top = units(p.top);
    element.style.width = units(p.width);
    element.style.height = units(p.height);
  }

  function make(tag, className, parent) {
    const element = document.createElement(tag);
    if (className) element.className = className;
    if (parent) parent.appendChild(element);
    return element;
  }

  // "&Game" as text with its access key underlined, and the key.
  function accessText(element, caption) {
    const at = caption.indexOf('&');
    element.textContent = '';
    if (at < 0 || at + 1 >= caption.length) {
      element.textContent = caption;
      return '';
    }
    element.append(caption.slice(0, at));
    const key = make('u', 'access', element);
    key.textContent = caption[at + 1];
    element.append(caption.slice(at + 2));
    return caption[at + 1].toLowerCase();
  }

  function plain(caption) {
    return caption.replace('&', '');
  }

  function buildClient(form, client) {
    const layout = form.layout;
    client.style.width = units(layout.width);
    client.style.height = units(layout.height);
    applyFont(client, layout.font, { points: 8.25 });
    const labelIds = new Map();
    for (const label of layout.labels) labelIds.set(label.name, 'control-' + label.id);

    for (const line of layout.lines) {
      const element = make('div', 'line', client);
      element.setAttribute('aria-hidden', 'true');
      element.style.left = units(Math.min(line.x1, line.x2));
      element.style.top = units(Math.min(line.y1, line.y2));
      element.style.width = units(Math.max(1, Math.abs(line.x2 - line.x1)));
      element.style.height = units(Math.max(1, Math.abs(line.y2 - line.y1)));
    }
    for (const picture of layout.pictures) buildPicture(form, client, picture);
    for (const image of layout.images) {
      const element = make('img', 'image', client);
      place(element, image);
      element.src = image.resource;
      element.alt = image.shows;
      element.draggable = false;
    }
    for (const label of layout.labels) buildLabel(form, client, label, labelIds);
    for (const button of layout.buttons) {
      const element = make('button', 'button', client);
      element.id = 'control-' + button.id;
      element.type = 'button';
      element.dataset.name = button.name;
      place(element, button);
      element.textContent = button.caption;
      element.addEventListener('click', () => use(form, button.id));
      controls.set(button.id, { kind: 'button', element, form, isDefault: button.isDefault });
      if (button.isDefault) form.defaultButton = element;
    }
  }

  function buildLabel(form, client, label, labelIds) {
    const element = make(label.link ? 'a' : 'div', 'label', client);
    element.id = 'control-' + label.id;
    element.dataset.name = label.name;
    place(element, label);
    applyFont(element, label.font, form.layout.font);
    element.style.textAlign = label.align;
    if (label.border) element.classList.add('sunken');
    if (label.color) element.style.color = label.color;
    // One line high: a caption that does not fit runs on to the right instead of wrapping its
    // last words out of sight.
    const lineHeight = (label.font && label.font.points > 0 ? label.font.points : 8.25) * 96 / 72 * 1.15;
    if (label.height < 2 * lineHeight) element.classList.add('one-line');
    element.textContent = label.caption;
    if (label.link) {
      // A real link for the browser and a screen reader; the game decides what a click opens.
      element.href = '#';
      element.addEventListener('click', (event) => {
        event.preventDefault();
        use(form, label.id);
      });
    }
    if (label.buddy && labelIds.has(label.buddy)) {
      // "Rows" names the counter beside it.
      const buddy = () => document.getElementById(labelIds.get(label.buddy));
      queueMicrotask(() => {
        const counter = buddy();
        if (counter) {
          counter.setAttribute('aria-labelledby', element.id);
          counter.setAttribute('role', 'status');
        }
      });
    }
    controls.set(label.id, { kind: 'label', element, form, link: label.link });
  }

  function buildPicture(form, client, layout) {
    const canvas = make('canvas', 'picture', client);
    canvas.id = 'control-' + layout.id;
    canvas.dataset.name = layout.name;
    canvas.setAttribute('role', 'img');
    place(canvas, layout);
    const picture = pictures.get(layout.id) || { id: layout.id };
    picture.canvas = canvas;
    picture.border = layout.border;
    picture.context = canvas.getContext('2d', { alpha: false });
    pictures.set(layout.id, picture);
    sizePicture(picture);
  }

  function sizePicture(picture) {
    if (!picture.canvas || picture.width === undefined) return;
    const b = picture.border;
    const outerWidth = picture.width + 2 * b;
    const outerHeight = picture.height + 2 * b;
    picture.canvas.width = outerWidth;
    picture.canvas.height = outerHeight;
    picture.canvas.style.width = units(outerWidth);
    picture.canvas.style.height = units(outerHeight);
    picture.image = picture.context.createImageData(Math.max(1, outerWidth), Math.max(1, outerHeight));
    picture.words = new Uint32Array(picture.image.data.buffer);
    drawSunkenBorder(picture, outerWidth, outerHeight);
    paint(picture);
  }

  // Two rings: dark and shadow on the top and left, light and midlight on the bottom and right,
  // which own the far corners; a third ring and beyond in the button face.
  function drawSunkenBorder(picture, w, h) {
    const colour = (hex) => {
      const n = parseInt(hex.slice(1), 16);
      return 0xff000000 | ((n & 0xff) << 16) | (n & 0xff00) | (n >> 16);
    };
    const ring0 = [colour(kFrame.dark), colour(kFrame.light)];
    const ring1 = [colour(kFrame.shadow), colour(kFrame.midlight)];
    const face = colour('#efefef');
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const ring = Math.min(x, y, w - 1 - x, h - 1 - y);
        if (ring >= picture.border) continue;
        const topLeft = (y === ring && x < w - 1 - ring) || (x === ring && y < h - 1 - ring);
        const pair = ring === 0 ? ring0 : ring === 1 ? ring1 : [face, face];
        picture.words[y * w + x] = topLeft ? pair[0] : pair[1];
      }
    }
  }

  // Copies the game's drawing area into the canvas: colour values have red in the lowest byte,
  // as the canvas has, and an empty top byte, which becomes opaque.
  let firstPaintMs = null;
  function paint(picture) {
    picture.dirty = false;
    if (!picture.words || !game || !picture.pointer) return;
    if (firstPaintMs === null) firstPaintMs = performance.now();
    const source = new Uint32Array(game.HEAPU8.buffer, picture.pointer, picture.width * picture.height);
    const b = picture.border;
    const stride = picture.width + 2 * b;
    for (let y = 0; y < picture.height; y++) {
      const from = y * picture.width;
      const to = (y + b) * stride + b;
      for (let x = 0; x < picture.width; x++) picture.words[to + x] = source[from + x] | 0xff000000;
    }
    picture.context.putImageData(picture.image, 0, 0);
  }

  function paintDirty() {
    paintRequested = false;
    for (const picture of pictures.values()) if (picture.dirty) paint(picture);
  }

  // --- The game window and its menu ------------------------------------------------------

  function buildMainWindow(form) {
    const element = make('div', 'window', root);
    element.id = 'form-' + form.id;
    element.tabIndex = -1;
    element.setAttribute('role', 'application');
    element.setAttribute('aria-label', form.layout.caption);
    form.element = element;
    document.title = form.layout.caption;
    const bar = make('div', 'menubar', element);
    bar.setAttribute('role', 'menubar');
    bar.style.height = units(kMenuBarHeight);
    form.menus = [];
    for (const menuLayout of form.layout.menus) buildMenu(form, bar, menuLayout);
    const client = make('div', 'client', element);
    buildClient(form, client);
  }

  function buildMenu(form, bar, layout) {
    const title = make('div', 'menu-title', bar);
    title.setAttribute('role', 'menuitem');
    title.setAttribute('aria-haspopup', 'menu');
    title.setAttribute('aria-expanded', 'false');
    title.id = 'menu-' + layout.name;
    title.dataset.name = layout.name;
    const key = accessText(title, layout.caption);
    const popup = make('div', 'menu', form.element);
    popup.setAttribute('role', 'menu');
    popup.setAttribute('aria-labelledby', title.id);
    popup.hidden = true;
    const menu = { form, title, popup, key, entries: [], active: -1 };
    for (const entry of layout.entries) {
      if (entry.caption === '-') {
        make('div', 'separator', popup).setAttribute('role', 'separator');
        continue;
      }
      const item = make('div', 'entry', popup);
      item.id = 'control-' + entry.id;
      item.dataset.name = entry.name;
      item.setAttribute('role', 'menuitem');
      item.setAttribute('aria-label', plain(entry.caption));
      const check = make('span', 'check', item);
      check.setAttribute('aria-hidden', 'true');
      const caption = make('span', 'caption', item);
      const access = accessText(caption, entry.caption);
      const shortcut = make('span', 'shortcut', item);
      shortcut.textContent = entry.shortcut;
      if (entry.shortcut) item.setAttribute('aria-keyshortcuts', entry.shortcut.replace('Ctrl', 'Control'));
      const record = { id: entry.id, item, access, shortcut: entry.shortcut, enabled: true, checked: false };
      menu.entries.push(record);
      controls.set(entry.id, { kind: 'entry', element: item, form, entry: record });
      item.addEventListener('mouseenter', () => highlight(menu, menu.entries.indexOf(record)));
      item.addEventListener('click', () => choose(menu, record));
    }
    title.addEventListener('mousedown', (event) => {
      event.preventDefault();
      if (openMenu === menu) closeMenu();
      else showMenu(menu, -1);
    });
    form.menus.push(menu);
  }

  let openMenu = null;

  function showMenu(menu, active) {
    closeMenu();
    openMenu = menu;
    menu.popup.hidden = false;
    menu.title.classList.add('open');
    menu.title.setAttribute('aria-expanded', 'true');
    const bar = menu.title.getBoundingClientRect();
    const frame = menu.form.element.getBoundingClientRect();
    menu.popup.style.left = snap(bar.left - frame.left) + 'px';
    menu.popup.style.top = snap(bar.bottom - frame.top) + 'px';
    highlight(menu, active);
    menu.popup.focus && menu.popup.focus();
  }

  function closeMenu() {
    if (!openMenu) return;
    const menu = openMenu;
    openMenu = null;
    menu.popup.hidden = true;
    menu.title.classList.remove('open');
    menu.title.setAttribute('aria-expanded', 'false');
    highlight(menu, -1);
  }

  function highlight(menu, index) {
    menu.active = index;
    menu.entries.forEach((entry, i) => entry.item.classList.toggle('active', i === index));
  }

  function choose(menu, entry) {
    if (!entry.enabled) return;
    closeMenu();
    send('qs_click', entry.id);
  }

  function moveInMenu(menu, step) {
    const count = menu.entries.length;
    let index = menu.active;
    for (let i = 0; i < count; i++) {
      index = (index + step + count) % count;
      if (menu.entries[index].enabled) break;
    }
    highlight(menu, index);
  }

  function menuKey(menu, event) {
    event.preventDefault();
    switch (event.key) {
      case 'Escape':
      case 'Alt':
        closeMenu();
        return;
      case 'ArrowDown':
        moveInMenu(menu, 1);
        return;
      case 'ArrowUp':
        moveInMenu(menu, -1);
        return;
      case 'Enter':
      case ' ':
        if (menu.active >= 0) choose(menu, menu.entries[menu.active]);
        return;
      default: {
        const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
        const entry = menu.entries.find((e) => e.access === letter);
        if (entry) choose(menu, entry);
      }
    }
  }

  // "Ctrl+N" of the event, in the form the menu's shortcuts are written.
  function shortcutOf(event) {
    if (!event.ctrlKey || event.altKey || event.shiftKey || event.metaKey) return '';
    const letter = /^Key([A-Z])$/.exec(event.code);
    return letter ? 'Ctrl+' + letter[1] : '';
  }

  // --- Modal dialogs: the Info dialog and the Yes/No boxes ---------------------------------

  function buildDialog(titleText, labelId) {
    const dialog = make('dialog', 'dialog', root);
    const title = make('div', 'titlebar', dialog);
    title.id = labelId;
    title.textContent = titleText;
    title.style.height = units(kTitleBarHeight);
    dialog.setAttribute('aria-labelledby', labelId);
    // The page's own way out of a modal dialog (Escape) is the dialog's to answer, not the
    // browser's: a box answers No, the Info dialog stays.
    dialog.addEventListener('cancel', (event) => event.preventDefault());
    return dialog;
  }

  function openDialog(dialog, focus) {
    closeMenu();
    dialog.showModal();
    placeDialog(dialog);
    if (focus) focus.focus();
  }

  function closeDialog(dialog) {
    if (dialog.open) dialog.close();
    const main = firstForm && firstForm.element;
    if (main && !document.querySelector('dialog[open]')) main.focus();
  }

  let modalStack = [];

  function dialogKey(top, event) {
    const active = document.activeElement;
    if (event.key === 'Tab') {
      // The keyboard stays inside the dialog.
      const stops = [...top.dialog.querySelectorAll('button, a[href]')];
      if (stops.length === 0) return;
      event.preventDefault();
      const at = stops.indexOf(active);
      const next = event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at + 1) % stops.length;
      stops[next].focus();
      return;
    }
    if (event.key === 'Escape') {
      event.preventDefault();
      if (top.escape) top.escape();
      return;
    }
    if (event.key === 'Enter' || (event.key === ' ' && active && active.tagName === 'A')) {
      event.preventDefault();
      if (active && top.dialog.contains(active) && (active.tagName === 'BUTTON' || active.tagName === 'A')) active.click();
      else if (top.enter) top.enter();
      return;
    }
    if (top.letter && event.key.length === 1 && !event.ctrlKey && !event.metaKey) {
      if (top.letter(event.key.toLowerCase())) event.preventDefault();
      return;
    }
    // Arrows and the rest stay in the dialog; nothing reaches the window behind it.
    if (event.key.startsWith('Arrow')) event.preventDefault();
  }

  function buildInfoForm(form) {
    const dialog = buildDialog(form.layout.caption, 'title-' + form.id);
    dialog.id = 'form-' + form.id;
    dialog.classList.add('form');
    const client = make('div', 'client', dialog);
    buildClient(form, client);
    form.dialog = dialog;
    form.element = dialog;
  }

  // The use of a control of a form: a modal form reports it to the game's waiting call.
  function use(form, controlId) {
    if (form.modal) {
      form.uses.push(controlId);
      if (form.wake) {
        const wake = form.wake;
        form.wake = null;
        wake(form.uses.shift());
      }
      return;
    }
    send('qs_click', controlId);
  }

  const questionIcon =
    '<svg viewBox="0 0 32 32" width="100%" height="100%" aria-hidden="true">' +
    '<circle cx="16" cy="16" r="15" fill="#3d7fd6" stroke="#2a5da3" stroke-width="1"/>' +
    '<text x="16" y="23" text-anchor="middle" font-size="21" font-weight="700" fill="#fff" ' +
    'font-family="' + kFace + ', sans-serif">?</text></svg>';

  function askYesNo(owner, prompt, titleText) {
    return waiting(new Promise((resolve) => {
      const id = 'box-' + Math.random().toString(36).slice(2);
      const dialog = buildDialog(titleText, id + '-title');
      dialog.classList.add('box');
      dialog.setAttribute('role', 'alertdialog');
      const body = make('div', 'box-body', dialog);
      const icon = make('div', 'box-icon', body);
      icon.innerHTML = questionIcon;
      const text = make('div', 'box-text', body);
      text.id = id + '-text';
      text.textContent = prompt.replace(/\r\n/g, '\n');
      dialog.setAttribute('aria-describedby', text.id);
      const buttons = make('div', 'box-buttons', dialog);
      const yes = make('button', 'button', buttons);
      yes.type = 'button';
      accessText(yes, '&Yes');
      const no = make('button', 'button', buttons);
      no.type = 'button';
      accessText(no, '&No');
      let answered = false;
      const answer = (value) => {
        if (answered) return;
        answered = true;
        modalStack = modalStack.filter((m) => m.dialog !== dialog);
        closeDialog(dialog);
        dialog.remove();
        resolve(value);
      };
      yes.addEventListener('click', () => answer(true));
      no.addEventListener('click', () => answer(false));
      modalStack.push({
        dialog,
        enter: () => answer(true),
        escape: () => answer(false),
        letter: (key) => {
          if (key === 'y') answer(true);
          else if (key === 'n') answer(false);
          else return false;
          return true;
        },
      });
      openDialog(dialog, yes);
    }));
  }

  // --- What the game calls ---------------------------------------------------------------

  const page = {
    createForm(id, layout) {
      const form = { id, layout, uses: [], wake: null, modal: false };
      forms.set(id, form);
      if (!firstForm) {
        firstForm = form;
        buildMainWindow(form);
        chooseScale();
      } else {
        buildInfoForm(form);
      }
    },

    showForm(id, modal) {
      const form = forms.get(id);
      if (!form) return;
      if (form === firstForm) {
        form.element.hidden = false;
        placeWindows();
        form.element.focus();
        return;
      }
      form.modal = modal;
      form.uses = [];
      const entry = {
        dialog: form.dialog,
        enter: () => { if (form.defaultButton) form.defaultButton.click(); },
        escape: null,  // Escape does nothing in the Info dialog.
        letter: null,
      };
      form.stackEntry = entry;
      modalStack.push(entry);
      openDialog(form.dialog, form.defaultButton);
    },

    hideForm(id) {
      const form = forms.get(id);
      if (!form) return;
      if (form === firstForm) {
        form.element.hidden = true;
        return;
      }
      form.modal = false;
      modalStack = modalStack.filter((m) => m !== form.stackEntry);
      closeDialog(form.dialog);
    },

    waitForModal(id) {
      const form = forms.get(id);
      return waiting(new Promise((resolve) => {
        if (form.uses.length > 0) resolve(form.uses.shift());
        else form.wake = resolve;
      }));
    },

    programEnd() {
      ended = true;
      events.length = 0;
      for (const id of [...timers.keys()]) page.stopTimer(id);
      closeMenu();
      for (const dialog of document.querySelectorAll('dialog[open]')) dialog.close();
      root.textContent = '';
      const note = make('div', 'ended', root);
      note.setAttribute('role', 'status');
      note.textContent = 'Quenda Stapelo has ended. Reload the page to play again.';
      // An installed app's window goes; a tab the page did not open stays, with the note.
      window.close();
    },

    setCaption(id, caption) {
      const control = controls.get(id);
      if (control) control.element.textContent = caption;
    },

    setMenuState(id, enabled, checked) {
      const control = controls.get(id);
      if (!control || control.kind !== 'entry') return;
      control.entry.enabled = enabled;
      control.entry.checked = checked;
      control.element.classList.toggle('disabled', !enabled);
      control.element.setAttribute('aria-disabled', String(!enabled));
      control.element.classList.toggle('checked', checked);
      if (checked) control.element.setAttribute('aria-checked', 'true');
      else control.element.removeAttribute('aria-checked');
      control.element.setAttribute('role', checked ? 'menuitemcheckbox' : 'menuitem');
    },

    setPictureBuffer(id, pointer, width, height) {
      const picture = pictures.get(id) || { id };
      picture.pointer = pointer;
      picture.width = width;
      picture.height = height;
      pictures.set(id, picture);
      sizePicture(picture);
    },

    pictureChanged(id, now) {
      const picture = pictures.get(id);
      if (!picture) return;
      if (now) {
        paint(picture);
        return;
      }
      picture.dirty = true;
      if (!paintRequested && !running) {
        paintRequested = true;
        requestAnimationFrame(paintDirty);
      }
    },

    setPictureText(id, name, description) {
      const picture = pictures.get(id);
      if (!picture || !picture.canvas) return;
      picture.canvas.setAttribute('aria-label', name);
      picture.canvas.setAttribute('aria-description', description);
      picture.canvas.title = description;
    },

    startTimer(id, milliseconds, rests) {
      const timer = timers.get(id) || { generation: 0 };
      timer.generation += 1;
      timer.milliseconds = milliseconds;
      timer.rests = rests;
      timer.held = false;
      timer.running = true;  // until it comes due or stops
      timers.set(id, timer);
      const generation = timer.generation;
      if (manual) {
        manual.at(milliseconds, () => timerDue(id, generation));
      } else if (rests) {
        frameTimers.set(id, { due: performance.now() + milliseconds, generation });
        requestFrame();
      } else {
        clock.postMessage([id, generation, milliseconds]);
      }
    },

    stopTimer(id) {
      const timer = timers.get(id);
      if (!timer) return;
      timer.generation += 1;
      timer.held = false;
      timer.running = false;
      frameTimers.delete(id);
      if (!manual && !timer.rests) clock.postMessage([id, timer.generation, -1]);
    },

    askYesNo,

    sleep(milliseconds) {
      return waiting(new Promise((resolve) => {
        if (manual) manual.at(milliseconds, resolve);
        else setTimeout(resolve, milliseconds);
      }));
    },

    openLink(url) {
      openedLinks.push(url);
      const link = document.createElement('a');
      link.href = url;
      link.rel = 'noopener';
      link.click();
    },
  };

  // --- The clock -------------------------------------------------------------------------

  // The timers run in a worker: a browser slows a hidden page's own timers to one a second or
  // less, which would slow a running game that nobody watches; a worker's keep their pace.
  const clockSource =
    'const pending = new Map();' +
    'onmessage = (event) => {' +
    '  const [id, generation, ms] = event.data;' +
    '  clearTimeout(pending.get(id));' +
    '  pending.delete(id);' +
    '  if (ms >= 0) pending.set(id, setTimeout(() => { pending.delete(id); postMessage([id, generation]); }, ms));' +
    '};';
  const clock = new Worker(URL.createObjectURL(new Blob([clockSource], { type: 'text/javascript' })));

  // A timer that may rest while nobody sees the page (the demo's) runs on the display's frames
  // instead: its steps come with the frames that show them, at no cost beyond the frame's, and
  // they stop by themselves while the page is hidden. A step is due a quarter of a frame early,
  // so that a step of one frame's interval comes at every frame.
  const frameTimers = new Map();  // number -> { due, generation }
  let frameRequested = false;
  function requestFrame() {
    if (frameRequested || frameTimers.size === 0) return;
    frameRequested = true;
    requestAnimationFrame(frameTick);
  }
  function frameTick() {
    frameRequested = false;
    const now = performance.now();
    for (const [id, entry] of [...frameTimers]) {
      if (now < entry.due - 4) continue;
      frameTimers.delete(id);
      timerDue(id, entry.generation);
    }
    requestFrame();
  }
  clock.onmessage = (event) => timerDue(...event.data);

  function timerDue(id, generation) {
    const timer = timers.get(id);
    if (!timer || timer.generation !== generation || ended) return;
    timer.running = false;
    // The demo rests while nobody can see it, and goes on one interval after the page shows.
    if (timer.rests && document.hidden) {
      timer.held = true;
      return;
    }
    timer.delivered = (timer.delivered || 0) + 1;
    send('qs_timer', id);
  }

  // A test takes the clock over: time then moves only when it says, and every timer and pause
  // comes due in order, each once the game has handled the one before (the page's counterpart of
  // the headless run time's AdvanceMs).
  let manual = null;
  function takeOverClock() {
    if (manual) return;
    const due = [];
    let order = 0;
    manual = {
      now: 0,
      at(milliseconds, run) {
        due.push({ at: manual.now + milliseconds, order: order++, run });
      },
      async advance(milliseconds) {
        const until = manual.now + milliseconds;
        for (;;) {
          await settled();
          due.sort((a, b) => a.at - b.at || a.order - b.order);
          if (due.length === 0 || due[0].at > until) break;
          const next = due.shift();
          manual.now = next.at;
          next.run();
        }
        manual.now = until;
      },
    };
    // What the worker and the frames were timing starts again on the test's clock.
    for (const [id, timer] of timers) {
      if (timer.running) page.startTimer(id, timer.milliseconds, timer.rests);
    }
    frameTimers.clear();
    clock.terminate();
  }

  // Calls into the game that are waiting for the player or the clock.
  let waits = 0;
  function waiting(promise) {
    waits += 1;
    return promise.finally(() => { waits -= 1; });
  }
  async function settled() {
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      if ((!running && events.length === 0) || waits > 0) return;
    }
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) return;
    for (const [id, timer] of timers) {
      if (timer.held) page.startTimer(id, timer.milliseconds, timer.rests);
      const entry = frameTimers.get(id);
      if (entry) entry.due = performance.now() + timer.milliseconds;
    }
  });

  // --- Keys ------------------------------------------------------------------------------

  const kModifierKeys = new Set([16, 17, 18, 91, 92, 93, 224, 225]);

  document.addEventListener('keydown', (event) => {
    if (ended || !firstForm) return;
    const top = modalStack[modalStack.length - 1];
    if (top) {
      dialogKey(top, event);
      return;
    }
    if (openMenu) {
      menuKey(openMenu, event);
      return;
    }
    if (event.altKey && !event.ctrlKey && !event.metaKey) {
      const letter = event.key.length === 1 ? event.key.toLowerCase() : (/^Key([A-Z])$/.exec(event.code) || [])[1];
      const menu = firstForm.menus.find((m) => m.key && m.key === String(letter).toLowerCase());
      if (menu) {
        event.preventDefault();
        showMenu(menu, 0);
        return;
      }
    }
    const shortcut = shortcutOf(event);
    if (shortcut) {
      for (const menu of firstForm.menus) {
        const entry = menu.entries.find((e) => e.shortcut === shortcut);
        if (entry) {
          event.preventDefault();
          if (entry.enabled) send('qs_click', entry.id);
          return;
        }
      }
    }
    if (kModifierKeys.has(event.keyCode)) return;
    // The arrows would scroll the page; the game's window has them.
    if (event.keyCode >= 33 && event.keyCode <= 40) event.preventDefault();
    const shift = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
    send('qs_key_down', firstForm.id, event.keyCode, shift);
  }, true);

  window.addEventListener('resize', chooseScale);
  document.addEventListener('mousedown', (event) => {
    if (openMenu && !event.target.closest('.menu, .menu-title')) closeMenu();
  }, true);

  // --- Start -----------------------------------------------------------------------------

  // What the tests read and drive; a player never needs it.
  window.quendaPage = {
    settled,
    clock: {
      takeOver: takeOverClock,
      advance: (milliseconds) => manual.advance(milliseconds),
      now: () => (manual ? manual.now : performance.now()),
    },
    openedLinks,
    // Since navigation: when the playfield was first drawn, and how many events each timer sent.
    firstPaintMs: () => firstPaintMs,
    timersDelivered: () => [...timers.values()].map((timer) => timer.delivered || 0),
    scale: () => scale,
    zoom: () => zoom,
    ended: () => ended,
    pixels(name) {
      for (const picture of pictures.values()) {
        if (picture.canvas && picture.canvas.dataset.name === name && picture.pointer) {
          const values = new Uint32Array(game.HEAPU8.buffer, picture.pointer, picture.width * picture.height);
          return { width: picture.width, height: picture.height, values: Array.from(values) };
        }
      }
      return null;
    },
  };

  const ready = window.QuendaStapelo({ page }).then((module) => {
    game = module;
    for (const picture of pictures.values()) paint(picture);
    document.documentElement.dataset.ready = 'true';
  });

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
