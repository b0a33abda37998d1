// SPDX-License-Identifier: GPL-3.0-or-later
// CMake builds no static library without a source of its own. The pictures themselves live in
// the resource objects that qt_add_resources attaches to quenda_assets, which reach the final link
// of every program using the library.
