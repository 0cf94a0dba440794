#pragma once

#include <QIcon>

// The tray item's two faces, drawn from Varnelo's own SVG files: the sparkles
// mark, and a warning triangle for a backend that cannot be reached. Both
// carry their own colours, so they read on light and dark panels alike.
namespace TrayIcons {

QIcon mark();
QIcon warning();

} // namespace TrayIcons
