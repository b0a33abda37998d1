// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's side of the web forms layer asks of the page: plain C functions that
// page_imports.js forwards to the page's script (page/forms_page.js). Forms, controls and timers
// are numbers that both sides share; texts are UTF-8.
//
// Three of them wait: the browser's one thread cannot block, so the build keeps the game's stack
// while the page waits for the player or the clock (emscripten's Asyncify) and carries on where
// it stopped. Only one call into the game runs at a time: the page holds every other event back
// until the running one has returned.
#pragma once

#include <cstdint>

extern "C" {

void qs_form_create(int form, const char* layout_json);
void qs_form_show(int form, int modal);
void qs_form_hide(int form);
// The first form was closed: the program has ended.
void qs_program_end();

void qs_label_caption(int label, const char* caption);
void qs_menu_state(int entry, int enabled, int checked);
// The picture's drawing area now lives at `pixels` (width × height colour values, row by row).
void qs_picture_buffer(int picture, const std::uint32_t* pixels, int width, int height);
// Something was drawn: the page shows it at its next frame, or at once when `now` is set.
void qs_picture_changed(int picture, int now);
void qs_picture_accessible(int picture, const char* name, const char* description);

// The timer raises qs_timer(timer) once, `milliseconds` from now; started again to go on.
void qs_timer_start(int timer, int milliseconds, int rests_while_hidden);
void qs_timer_stop(int timer);

// Waits: 1 for Yes, 0 for No.
int qs_ask_yes_no(int owner, const char* prompt, const char* title);
// Waits for the player to use a control of the modal form: its number.
int qs_modal_wait(int form);
// Waits the given milliseconds; events that arrive meanwhile wait too.
void qs_sleep(int milliseconds);

void qs_open_link(const char* link);
// Milliseconds of the page's clock, for seeding the random numbers.
double qs_clock_ms();
}
