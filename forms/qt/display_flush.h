// SPDX-License-Identifier: GPL-3.0-or-later
// Pushes what has been painted out to the display server at once.
#pragma once

namespace forms::qt {

void FlushDisplay();

}  // namespace forms::qt
