// SPDX-License-Identifier: GPL-3.0-or-later
// The functions page.h declares, as emscripten links them: each forwards to the page's script,
// which the page hands to the module as `Module.page` (page/forms_page.js). The three that wait
// keep the game's stack with Asyncify and wake it with the answer.
mergeInto(LibraryManager.library, {
  qs_form_create: function (form, json) {
    Module.page.createForm(form, JSON.parse(UTF8ToString(json)));
  },
  qs_form_show: function (form, modal) {
    Module.page.showForm(form, modal !== 0);
  },
  qs_form_hide: function (form) {
    Module.page.hideForm(form);
  },
  qs_program_end: function () {
    Module.page.programEnd();
  },
  qs_label_caption: function (label, caption) {
    Module.page.setCaption(label, UTF8ToString(caption));
  },
  qs_menu_state: function (entry, enabled, checked) {
    Module.page.setMenuState(entry, enabled !== 0, checked !== 0);
  },
  qs_picture_buffer: function (picture, pixels, width, height) {
    Module.page.setPictureBuffer(picture, pixels, width, height);
  },
  qs_picture_changed: function (picture, now) {
    Module.page.pictureChanged(picture, now !== 0);
  },
  qs_picture_accessible: function (picture, name, description) {
    Module.page.setPictureText(picture, UTF8ToString(name), UTF8ToString(description));
  },
  qs_timer_start: function (timer, milliseconds, restsWhileHidden) {
    Module.page.startTimer(timer, milliseconds, restsWhileHidden !== 0);
  },
  qs_timer_stop: function (timer) {
    Module.page.stopTimer(timer);
  },
  qs_ask_yes_no__deps: ['$Asyncify'],
  qs_ask_yes_no: function (owner, prompt, title) {
    const promptText = UTF8ToString(prompt);
    const titleText = UTF8ToString(title);
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.askYesNo(owner, promptText, titleText).then(function (yes) {
        wakeUp(yes ? 1 : 0);
      });
    });
  },
  qs_modal_wait__deps: ['$Asyncify'],
  qs_modal_wait: function (form) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.waitForModal(form).then(wakeUp);
    });
  },
  qs_sleep__deps: ['$Asyncify'],
  qs_sleep: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.sleep(milliseconds).then(wakeUp);
    });
  },
  qs_open_link: function (link) {
    Module.page.openLink(UTF8ToString(link));
  },
  qs_clock_ms: function () {
    return Date.now() + performance.now();
  },
});
