// SPDX-License-Identifier: GPL-3.0-or-later
// Room to start: the descriptors, threads and address space that Qt and the libraries under it
// take on the way to the first frame. Without them GLib traps, Qt waits for ever for a thread that
// never started, or an allocation fails deep in a library that cannot say why; checked before
// anything of Qt, a start without them is one plain line instead.
#pragma once

#include <optional>
#include <string>

namespace forms::qt::life {

// Raises the soft limit of open files to the hard one, then checks that the room can be had.
// Returns what is missing, in the words of the line that refuses the start ("start: too few file
// descriptors: ..."), or nullopt.
std::optional<std::string> MissingRoomToStart();

}  // namespace forms::qt::life
